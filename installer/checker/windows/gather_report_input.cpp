/*
 * Gathers, without changing anything, what a patch report needs to know about a patch folder:
 * whether it and its archives subfolder exist, the config's fields and expected places, the
 * patch's files, and per-file findings. Each stage that cannot go on returns the input filled so
 * far, so folder_found, archives_found and config_loaded tell how far gathering got. Failures from
 * loading the config or listing files are kept as text in the input rather than thrown.
 */
#include "installer/checker/windows/gather_report_input.hpp"

#include <windows.h>

#include "common/ascii.hpp"
#include "common/paths.hpp"
#include "common/windows/utf16.hpp"
#include "common/windows/win_handles.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/windows/check_system.hpp"
#include "installer/deploy/windows/sha256_file.hpp"
#include "installer/deploy/windows/survey_game.hpp"
#include "installer/patch/config.hpp"
#include "installer/patch/windows/patch_files.hpp"
#include "installer/run/config_words.hpp"
#include "installer/run/messages.hpp"

namespace {

// The name config.json has in the folder: Windows finds "Config.json" too.
std::wstring name_on_disk(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    find_handle search(::FindFirstFileW(path.c_str(), &found));
    // FindFirstFileW reports the entry's stored spelling, so a file saved as "Config.json" comes
    // back in that case; nothing found gives an empty name.
    return search ? std::wstring(found.cFileName) : std::wstring();
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(paths::long_path_form(path).c_str());
    // Any error getting attributes counts as not a folder; the long-path form lets paths beyond
    // the usual length limit be checked.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring last_element(const std::wstring& path) {
    const std::vector<std::wstring_view> elements = paths::elements(path);
    return elements.empty() ? std::wstring() : std::wstring(elements.back());
}

}  // namespace

patch_report_input gather_report_input(const std::wstring& given) {
    patch_report_input input;
    input.folder = given;
    input.fold = windows_case_fold();
    input.folder_found = is_folder(given);
    if (!input.folder_found) return input;
    // An easy slip: the archives folder itself, named for the patch's folder.
    if (!is_folder(paths::join(given, L"archives")) && equals_ignoring_ascii_case(last_element(given), L"archives")) {
        input.given_folder = given;
        std::wstring trimmed = given;
        while (trimmed.size() > 3 && (trimmed.back() == L'\\' || trimmed.back() == L'/')) trimmed.pop_back();
        input.folder = paths::parent(trimmed);
    }
    const std::wstring& folder = input.folder;
    const std::wstring archives = paths::join(folder, L"archives");
    input.archives_found = is_folder(archives);
    if (!input.archives_found) return input;
    // Folded once here so each patch file below is compared against folded keys.
    std::vector<std::pair<std::wstring, std::string>> expects;  // by folded place
    try {
        const installer_config config = load_config_or_explain(archives);
        for (const auto& [place, hash] : config.expects) expects.emplace_back(input.fold(utf8_to_utf16(place)), hash);
        input.config_loaded = true;
        input.game_name = utf8_to_utf16(config.game_name);
        input.process_name = utf8_to_utf16(config.process_name);
        input.steam_id = utf8_to_utf16(config.steam_id);
        input.registry_key = utf8_to_utf16(config.registry_key);
        input.patch_name = utf8_to_utf16(config.patch_name);
        input.keep_originals = config.keep_originals;
        for (const auto& [place, hash] : config.expects) input.expected_places.push_back(utf8_to_utf16(place));
    } catch (const std::exception& error) {
        // config_loaded stays false and the config fields keep their defaults.
        input.config_error = utf8_to_utf16(error.what());  // as the installer's box shows it
    }
    input.config_file_name = name_on_disk(config_file_path(archives));
    // The remover counts as present when anything by that name is found in the patch folder.
    input.remover_present = !name_on_disk(paths::join(folder, L"patch_remove.exe")).empty();
    try {
        for (const patch_file& file : collect_patch_files(archives, &input.notes)) {
            input.files.push_back(file.relative);
            // An expectation that is the patch's own file: made on a patched game.
            for (const auto& [place, hash] : expects) {
                if (place != input.fold(file.relative)) continue;
                // A match means the recorded hash is the patch's own file's, so the expectation
                // was taken from a game that was already patched.
                if (sha256_of_file(file.path) == std::optional<std::string>(hash)) {
                    input.expected_as_patched.push_back(file.relative);
                }
            }
            // As the installer checks each source before its first change.
            try {
                // A failure is noted for this file and the loop goes on, so one unreadable source
                // does not hide the others.
                check_source(file.path, file.stamp.size);
            } catch (const stopped_before_change& stopped) {
                input.unreadable.emplace_back(file.relative, problem_error(stopped.problem()));
            }
        }
    } catch (const std::exception& error) {
        // Files gathered before the listing failed stay in input.files.
        input.listing_error = utf8_to_utf16(error.what());
    }
    return input;
}
