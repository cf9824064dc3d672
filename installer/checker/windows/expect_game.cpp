/*
 * Rebuilds the "expects" list in the kit's archives\config.json from SHA-256 hashes of the game
 * files the patch would replace. write_expectations first loads the config and reads the game
 * folder's patch journal. Where an earlier install replaced a file, it hashes the original that
 * install kept rather than the patched file. Any problem ends the run with a refusal before
 * config.json is touched. Only after every check passes is the file re-read, its "expects" key
 * swapped, and the result written through a temporary file and a move. The report grows step by
 * step and is returned with the outcome either way.
 */
#include "installer/checker/windows/expect_game.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <map>
#include <set>

#include "common/format.hpp"
#include "common/paths.hpp"
#include "common/windows/file_system.hpp"
#include "common/windows/utf16.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/install_record.hpp"
#include "installer/deploy/windows/journal_file.hpp"
#include "installer/deploy/windows/survey_game.hpp"
#include "installer/deploy/windows/sha256_file.hpp"
#include "installer/patch/config.hpp"
#include "installer/patch/windows/patch_files.hpp"
#include "installer/run/messages.hpp"

namespace {

// Appends the reason to the report built so far and marks the outcome failed; every caller returns
// this before config.json is written.
expect_game_outcome refused(std::wstring report, std::wstring_view why) {
    report += format_template(L"problem: {}\nnothing was written\n", why);
    return {false, std::move(report)};
}

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the file as raw bytes; a file that fails to open yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written beside it first and then moved over it, so that a failure part way
// never leaves a torn config.json.
bool write_whole(const std::wstring& path, const std::string& bytes) {
    const std::wstring partial = path + L".partial";
    bool written = false;
    {
        std::ofstream out(std::filesystem::path(partial), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // The stream state after close covers both the write and the final flush, so a short or
        // failed write counts as not written.
        written = static_cast<bool>(out);
    }
    // MOVEFILE_REPLACE_EXISTING lets the move overwrite the existing config.json, and
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    if (written &&
        ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE) {
        return true;
    }
    ::DeleteFileW(partial.c_str());  // the author's archives keep nothing of a failed write
    return false;
}

}  // namespace

expect_game_outcome write_expectations(const std::wstring& kit_folder, const std::wstring& game_folder) {
    std::wstring report = format_template(L"writing what the patch in {} expects of the game in {}\n",
                                          std::wstring_view(kit_folder), std::wstring_view(game_folder));
    const std::wstring archives = paths::join(kit_folder, L"archives");
    installer_config config;
    try {
        // Loaded first so that its current expects can later be checked against what this run
        // finds in the game.
        config = load_installer_config(archives);
    } catch (const std::exception& error) {
        return refused(report, L"archives\\config.json does not load: " + utf8_to_utf16(error.what()));
    }
    if (!is_existing_folder(game_folder)) {
        return refused(report, format_template(L"there is no folder {}", std::wstring_view(game_folder)));
    }
    // A game that holds an install already (the author's own, tried there
    // first): its files are the patch's, and the game's own are the
    // originals the install kept.
    install_record installed;
    try {
        journal_file journal(game_folder);
        const journal_contents contents = read_journal(journal.read());
        // Without a sound journal there is no telling which game files are originals and which the
        // patch wrote, so it refuses rather than record a patched file's hash.
        if (!contents.readable || contents.damaged) {
            return refused(report, format_template(L"the game folder's patch journal {} cannot be read: run "
                                                   L"--expect-game on the game without any patch installed",
                                                   std::wstring_view(journal.path())));
        }
        installed = installed_record(contents);
    } catch (const stopped_before_change& stopped) {
        return refused(report, format_template(L"{}: {}", std::wstring_view(stopped.problem().file),
                                               std::wstring_view(problem_error(stopped.problem()))));
    }
    const case_fold fold = windows_case_fold();
    std::map<std::wstring, const recorded_file*> recorded;
    // Keyed by the case-folded place, so a patch file "Data\a.pak" finds a record for
    // "data\A.PAK", as Windows would treat them as one file.
    for (const recorded_file& file : installed.files) recorded.emplace(fold(file.place), &file);
    if (!installed.empty()) {
        report += L"the game holds an installed patch: what is expected are the game's own files it kept\n";
    }
    // ordered_json keeps the entries in the order the patch files are listed, and expected_now
    // tracks the same keys for the checks after the loop.
    nlohmann::ordered_json expects = nlohmann::ordered_json::object();
    std::set<std::string> expected_now;
    try {
        for (const patch_file& file : collect_patch_files(archives)) {
            std::wstring game_file = paths::child(game_folder, file.relative);
            // A place in the install record holds the patch's file now, so what gets hashed
            // depends on what the install did with the game's original.
            if (const auto earlier = recorded.find(fold(file.relative)); earlier != recorded.end()) {
                switch (earlier->second->original) {
                case original_state::none:
                    continue;  // the install added it: the game had none
                case original_state::kept:
                    // Hashes the original where the install set it aside, under its set-aside
                    // name.
                    game_file = paths::child(game_folder, earlier->second->original_place);
                    break;
                case original_state::discarded:
                    return refused(report, format_template(L"the game holds a patch installed without its original "
                                                           L"files, so the game's own {} is gone: run --expect-game "
                                                           L"on the game without the patch",
                                                           std::wstring_view(file.relative)));
                }
            }
            // When sha256_of_file yields no hash, as for a file the game lacks, the place is left
            // out of expects.
            const std::optional<std::string> hash = sha256_of_file(game_file);
            if (!hash) continue;  // a file the patch adds: nothing to expect
            // Keys are stored as WTF-8, so a place that is not valid UTF-16 still has a form in
            // the JSON.
            const std::string place = to_wtf8(file.relative);
            expects[place] = *hash;
            expected_now.insert(place);
            report += format_template(L"expect: {} {}\n", std::wstring_view(file.relative),
                                      std::wstring_view(utf8_to_utf16(*hash)));
        }
    } catch (const stopped_before_change& stopped) {
        return refused(report, format_template(L"{}: {}", std::wstring_view(stopped.problem().file),
                                               std::wstring_view(problem_error(stopped.problem()))));
    } catch (const std::exception& error) {
        return refused(report, L"the patch or the game cannot be read: " + utf8_to_utf16(error.what()));
    }
    // What the patch expected before must still be there to be expected.
    for (const auto& [place, hash] : config.expects) {
        // For example, if config.json already expects "a.dat" but this folder has no "a.dat", the
        // run refuses instead of silently dropping that expectation.
        if (!expected_now.count(place)) {
            return refused(report, format_template(L"the game folder lacks {}, which the patch replaces "
                                                   L"(config.json expects it): is this the game's folder, unpatched?",
                                                   std::wstring_view(utf8_to_utf16(place))));
        }
    }
    // Guards against a wrong folder, where every patch file would be skipped as one the patch adds
    // and the list would come out empty.
    if (expected_now.empty()) {
        return refused(report,
                       L"none of the patch's files is in this folder, so there is nothing to expect: is this "
                       L"the game's folder?");
    }
    const std::wstring config_path = config_file_path(archives);
    // Re-parses the file on disk instead of writing back the loaded config, so every other key
    // keeps its value and order and only "expects" changes.
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(read_whole(std::filesystem::path(config_path)));
    document["expects"] = expects;
    // dump(4) indents by four spaces; the trailing newline ends the file with a line break.
    if (!write_whole(config_path, document.dump(4) + "\n")) {
        return refused(report, L"archives\\config.json cannot be written");
    }
    report += format_template(
        L"wrote archives\\config.json: \"expects\" lists {} files of the game (patch_check writes "
        L"only when asked with --expect-game)\n",
        static_cast<std::uint32_t>(expected_now.size()));
    return {true, std::move(report)};
}
