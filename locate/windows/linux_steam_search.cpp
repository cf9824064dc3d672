/*
 * Looks for the game's folder on a Linux Steam client while running inside Wine.
 * search_linux_steam first checks the folder Proton names for this game. It then takes each
 * distinct Steam root (Proton's client, the usual places below the Unix home, and the registry's
 * SteamPath), reads the root's libraryfolders.vdf, and looks in the root and every listed library
 * for the game's app manifest. Folders are compared by the final path the system resolves them to,
 * so links to one folder are tried once. Every step goes to install_log.log, and a std::exception
 * ends the search with no folder instead of leaving it.
 */
#include "locate/windows/linux_steam_search.hpp"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "acf/acf_parser.hpp"
#include "common/format.hpp"
#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "common/windows/file_queries.hpp"
#include "common/windows/file_system.hpp"
#include "common/windows/utf16.hpp"
#include "common/windows/win_handles.hpp"
#include "locate/install_folder_name.hpp"
#include "locate/install_log.hpp"
#include "locate/linux_steam.hpp"
#include "locate/windows/registry_value.hpp"

namespace {

std::optional<std::wstring> variable(const wchar_t* name) {
    // 32767 units is the largest value an environment variable can hold, so one call reads any of
    // them.
    std::wstring value(32767, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    // Zero, which means unset or empty, and a length that does not fit the buffer both give none.
    if (length == 0 || length >= value.size()) return std::nullopt;
    value.resize(length);
    return value;
}

linux_environment read_environment() {
    return {variable(L"STEAM_COMPAT_INSTALL_PATH"), variable(L"STEAM_COMPAT_APP_ID"), variable(L"SteamAppId"),
            variable(L"STEAM_COMPAT_CLIENT_INSTALL_PATH"), variable(L"WINEHOMEDIR")};
}

// A Unix path as the Windows path Wine gives it (kernel32's
// wine_get_dos_file_name, whose answer lies on the process heap); without
// that export, on drive Z:.
std::wstring windows_path_of(const std::wstring& unix_path) {
    using dos_name_call = WCHAR*(CDECL*)(LPCSTR);
    // Looked up once and kept in a static; it is null when kernel32 has no such export.
    static const auto dos_name = reinterpret_cast<dos_name_call>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (dos_name) {
        // The call takes a byte string, so the path is converted to WTF-8 first.
        const std::string utf8 = to_wtf8(unix_path);
        if (WCHAR* name = dos_name(utf8.c_str())) {
            std::wstring path(name);
            ::HeapFree(::GetProcessHeap(), 0, name);
            // Wine answers in the NT form for paths it has no drive for.
            if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() > 6 && path[5] == L':') path.erase(0, 4);
            return path;
        }
    }
    return unix_path_on_z(unix_path);
}

std::wstring windows_path_of(const linux_place& place) { return place.is_unix ? windows_path_of(place.path) : place.path; }

// A folder's identity: the name the system resolves it to (links followed),
// folded; none when it is not there.
std::optional<std::wstring> folder_identity(const std::wstring& folder) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder; only attributes are asked for,
    // with full sharing so other users of the folder are not blocked.
    file_handle opened(::CreateFileW(paths::long_path_form(folder).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened) return std::nullopt;
    // When the final path cannot be read, the given name is folded instead.
    return fold_case(final_path_of(opened.get()).value_or(folder));
}

std::optional<acf_node> read_steam_file(const std::wstring& path, install_log& log) {
    std::ifstream in{std::filesystem::path(path)};
    // A file that does not open gives none and is not logged here.
    if (!in) return std::nullopt;
    try {
        acf_parser parser;
        // A parse error is logged and swallowed, so a broken file counts as absent.
        return parser.read_acf(in);
    } catch (const std::exception& error) {
        log.write(L"linux steam: {} does not read: {}\n", std::wstring_view(path),
                  std::wstring_view(utf8_to_utf16(error.what())));
        return std::nullopt;
    }
}

// The game's folder in `library`, when its manifest names one that is there.
std::optional<std::wstring> game_in_library(const std::wstring& library, const installer_config& config,
                                            install_log& log) {
    // Example: for steam_id 123, "<library>\steamapps\appmanifest_123.acf".
    const std::wstring manifest = paths::join(paths::join(library, L"steamapps"),
                                              utf8_to_utf16(format_template("appmanifest_{}.acf", config.steam_id)));
    const std::optional<acf_node> document = read_steam_file(manifest, log);
    log.write(L"linux steam: manifest found in {}: {}\n", std::wstring_view(library), document.has_value());
    if (!document || document->is_text()) return std::nullopt;
    try {
        // at throws for a missing key; the catch below logs that like a file that does not read.
        const acf_node& state = document->as_object().at("AppState");
        const std::string& install_dir = state.as_object().at("installdir").as_text();
        // When is_plain_folder_name rejects the installdir, the folder is not looked for at all.
        if (!is_plain_folder_name(install_dir)) return std::nullopt;
        const std::wstring folder =
            paths::join(paths::join(library, L"steamapps\\common"), utf8_to_utf16_strict(install_dir));
        // A manifest whose folder is missing gives none, and the next library is tried.
        if (is_existing_folder(folder)) return folder;
    } catch (const std::exception& error) {
        log.write(L"linux steam: {} does not read: {}\n", std::wstring_view(manifest),
                  std::wstring_view(utf8_to_utf16(error.what())));
    }
    return std::nullopt;
}

}  // namespace

linux_search_result search_linux_steam(const installer_config& config) {
    linux_search_result result;
    // true appends, so what earlier logs of this run wrote is kept.
    install_log log(L"install_log.log", true);
    try {
        const linux_environment environment = read_environment();
        if (const std::optional<linux_place> proton = proton_game_folder(environment, config.steam_id)) {
            const std::wstring folder = windows_path_of(*proton);
            const bool there = is_existing_folder(folder);
            log.write(L"linux steam: the game's folder Proton names, {}: {}\n", std::wstring_view(folder), there);
            // A Proton folder that is not there falls through to the roots.
            if (there) {
                result.folder = folder;
                return result;
            }
        }
        std::vector<std::wstring> roots;
        // Roots from the environment are turned into Windows paths before any comparison.
        for (const linux_place& root : linux_steam_roots(environment)) roots.push_back(windows_path_of(root));
        // Inside a game's Proton prefix, the registry names Proton's stand-in
        // for Steam, whose library list holds the real libraries.
        const registry_string steam = read_user_string(L"Software\\Valve\\Steam", L"SteamPath");
        if (steam.found()) roots.push_back(steam.text());

        // ~/.steam/steam is a link to ~/.local/share/Steam on a Deck: one root.
        std::map<std::wstring, std::optional<std::wstring>> identities;
        // Each folder's identity is worked out once and cached, because each_once compares every
        // pair of roots.
        const auto identity_of = [&](const std::wstring& folder) -> const std::optional<std::wstring>& {
            auto known = identities.find(folder);
            if (known == identities.end()) known = identities.emplace(folder, folder_identity(folder)).first;
            return known->second;
        };
        const auto same_folder = [&](const std::wstring& a, const std::wstring& b) {
            const std::optional<std::wstring>& x = identity_of(a);
            const std::optional<std::wstring>& y = identity_of(b);
            // A folder that does not exist is never the same as another, so each_once keeps it;
            // first_time then skips it.
            return x && y && *x == *y;
        };
        // Shared by roots and libraries, so a library that is also a root, or that two roots list,
        // is searched once.
        std::vector<std::wstring> seen;  // identities of the libraries tried
        const auto first_time = [&](const std::wstring& folder) {
            const std::optional<std::wstring>& identity = identity_of(folder);
            if (!identity || std::find(seen.begin(), seen.end(), *identity) != seen.end()) return false;
            seen.push_back(*identity);
            return true;
        };
        for (const std::wstring& root : each_once(roots, same_folder)) {
            if (!first_time(root)) {
                log.write(L"linux steam: root {}: not there, or tried already\n", std::wstring_view(root));
                continue;
            }
            log.write(L"linux steam: root {}\n", std::wstring_view(root));
            // Only roots that exist and were not seen before are recorded as tried.
            result.roots_tried.push_back(root);
            // The root is its own first library; first_time has just marked it seen, so the loop
            // does not ask first_time again for index 0.
            std::vector<std::wstring> libraries{root};
            const std::wstring list = paths::join(paths::join(root, L"steamapps"), L"libraryfolders.vdf");
            if (const std::optional<acf_node> document = read_steam_file(list, log)) {
                for (const std::string& path : library_paths(*document)) {
                    const std::wstring wide = utf8_to_utf16(path);
                    // A path starting with '/' is a Unix one and goes through Wine's naming; any
                    // other is used as written.
                    libraries.push_back(!wide.empty() && wide.front() == L'/' ? windows_path_of(wide) : wide);
                }
            }
            for (std::size_t i = 0; i < libraries.size(); ++i) {
                const std::wstring& library = libraries[i];
                // A library that is missing or seen before is skipped; only a missing one is
                // recorded as unreadable, for the not-found box.
                if (i > 0 && !first_time(library)) {
                    if (!is_existing_folder(library)) {
                        log.write(L"linux steam: library {} cannot be read\n", std::wstring_view(library));
                        result.libraries_unreadable.push_back(library);
                    }
                    continue;
                }
                // The first library whose manifest names an existing folder wins, and the search
                // stops there.
                if (std::optional<std::wstring> folder = game_in_library(library, config, log)) {
                    log.write(L"linux steam: the game's folder is {}\n", std::wstring_view(*folder));
                    result.folder = std::move(folder);
                    return result;
                }
            }
        }
    } catch (const std::exception& error) {
        // Whatever was recorded before the error (roots tried, unreadable libraries) stays in the
        // result, with no folder.
        log.write(L"linux steam: the search stopped: {}\n", std::wstring_view(utf8_to_utf16(error.what())));
    }
    // Also reached after the catch above.
    log.write(L"linux steam: no install folders found\n");
    return result;
}
