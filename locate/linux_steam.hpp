#pragma once
// Where a game's Steam client lives when the kit runs under Wine or Proton
// (Linux, the Steam Deck): the plain decisions of that search, with no
// Windows call. The Windows edge (locate/windows/linux_steam_search.hpp)
// asks the system and the disk.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "acf/acf_node.hpp"

// What the search reads from the process's environment. Under Wine, Unix
// variables reach the program as they are; Wine adds WINEHOMEDIR, the Unix
// home as an NT path ("\??\Z:\home\deck").
struct linux_environment {
    std::optional<std::wstring> compat_install_path;         // STEAM_COMPAT_INSTALL_PATH, a Unix path
    std::optional<std::wstring> compat_app_id;               // STEAM_COMPAT_APP_ID
    std::optional<std::wstring> steam_app_id;                // SteamAppId
    std::optional<std::wstring> compat_client_install_path;  // STEAM_COMPAT_CLIENT_INSTALL_PATH, a Unix path
    std::optional<std::wstring> wine_home;                   // WINEHOMEDIR
};

// A folder the search tries: a Windows path, or a Unix one still to be
// turned into one.
struct linux_place {
    std::wstring path;
    bool is_unix = false;
    friend bool operator==(const linux_place&, const linux_place&) = default;
};

// Only under Wine, and only when the registry and the Steam search of the
// registry's SteamPath gave no folder.
bool linux_search_applies(bool under_wine, bool folder_found);

// The folder Proton names for the game it runs: only when its app id is
// this game's.
std::optional<linux_place> proton_game_folder(const linux_environment& environment, std::string_view steam_id);

// The Steam roots to try, in order: the client Proton names, then the ones
// below the Unix home that the Linux, Flatpak and Snap clients use.
std::vector<linux_place> linux_steam_roots(const linux_environment& environment);

// Unix home's Windows path from WINEHOMEDIR; none when it is not there.
std::optional<std::wstring> home_from_wine(std::wstring_view wine_home);

// A Unix path as Wine shows it on its drive Z: when nothing better names it.
std::wstring unix_path_on_z(std::wstring_view unix_path);

// The library folders a library list names, in its order: today's form (a
// lowercase "libraryfolders", numbered objects with "path") and the old one
// that Proton still writes ("LibraryFolders", numbered text values that are
// paths, or objects with "path"). The top key is read without regard to
// case; other text members ("contentstatsid", "TimeNextStatsReport") are no
// libraries. Paths are as Steam wrote them, its doubled backslashes reduced.
std::vector<std::string> library_paths(const acf_node& document);

// `places` in order, each once: two that `same` says are one folder are
// kept once, the first.
template <class place, class same_folder>
std::vector<place> each_once(const std::vector<place>& places, same_folder same) {
    std::vector<place> kept;
    for (const place& candidate : places) {
        bool seen = false;
        for (const place& earlier : kept) seen = seen || same(earlier, candidate);
        if (!seen) kept.push_back(candidate);
    }
    return kept;
}
