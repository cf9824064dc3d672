/*
 * Holds the decisions of the Wine-side Steam search as functions over environment values and
 * parsed library lists: whether to search at all, the folder Proton names for this game, the Steam
 * roots to try, a Unix path placed on drive Z:, and the paths a library list names. None of them
 * touches the system or the disk.
 */
#include "locate/linux_steam.hpp"

#include <algorithm>

#include "common/ascii.hpp"
#include "common/paths.hpp"
#include "locate/unescape.hpp"

namespace {

// The Steam clients' folders below a Unix home, in the order they are
// tried: the native client (its usual links first), the Debian package's,
// Flatpak's, Snap's.
constexpr std::wstring_view home_roots[] = {
    L".steam\\steam",
    L".steam\\root",
    L".local\\share\\Steam",
    L".steam\\debian-installation",
    L".var\\app\\com.valvesoftware.Steam\\.local\\share\\Steam",
    L".var\\app\\com.valvesoftware.Steam\\data\\Steam",
    L"snap\\steam\\common\\.local\\share\\Steam",
};

// An empty variable counts as unset.
bool is_set(const std::optional<std::wstring>& value) { return value && !value->empty(); }

}  // namespace

bool linux_search_applies(bool under_wine, bool folder_found) { return under_wine && !folder_found; }

std::optional<linux_place> proton_game_folder(const linux_environment& environment, std::string_view steam_id) {
    if (!is_set(environment.compat_install_path)) return std::nullopt;
    // Widened unit by unit, which keeps ASCII digits as they are.
    const std::wstring id(steam_id.begin(), steam_id.end());  // digits
    const auto names_this_game = [&](const std::optional<std::wstring>& value) { return value && *value == id; };
    // An empty id is refused, so an unset id in the config never matches an empty app id variable.
    if (id.empty() || !(names_this_game(environment.compat_app_id) || names_this_game(environment.steam_app_id))) {
        return std::nullopt;
    }
    // true marks the path as Unix, to be turned into a Windows path before use.
    return linux_place{*environment.compat_install_path, true};
}

std::optional<std::wstring> home_from_wine(std::wstring_view wine_home) {
    constexpr std::wstring_view nt_prefix = L"\\??\\";
    if (wine_home.substr(0, nt_prefix.size()) == nt_prefix) wine_home.remove_prefix(nt_prefix.size());
    if (wine_home.empty()) return std::nullopt;
    return std::wstring(wine_home);
}

std::vector<linux_place> linux_steam_roots(const linux_environment& environment) {
    std::vector<linux_place> roots;
    // Proton's client comes first, so it is tried before any root below the home.
    if (is_set(environment.compat_client_install_path)) roots.push_back({*environment.compat_client_install_path, true});
    if (environment.wine_home) {
        if (const std::optional<std::wstring> home = home_from_wine(*environment.wine_home)) {
            for (std::wstring_view below : home_roots) roots.push_back({paths::join(*home, below), false});
        }
    }
    return roots;
}

std::wstring unix_path_on_z(std::wstring_view unix_path) {
    std::wstring path = L"Z:";
    path += unix_path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // Example: "/home/deck/" becomes "Z:\home\deck\" and then "Z:\home\deck"; "/" becomes "Z:\",
    // whose separator the size check keeps.
    if (path.size() > 3 && path.back() == L'\\') path.pop_back();  // no trailing separator but the root's
    // An empty Unix path would leave a bare drive, which is made its root.
    if (path == L"Z:") path = L"Z:\\";
    return path;
}

std::vector<std::string> library_paths(const acf_node& document) {
    std::vector<std::string> found;
    // A document that is plain text holds no libraries.
    if (document.is_text()) return found;
    for (const auto& [key, value] : document.as_object()) {
        // The key is widened byte by byte for the case-insensitive ASCII compare.
        if (!equals_ignoring_ascii_case(std::wstring(key.begin(), key.end()), L"libraryfolders")) continue;
        if (value.is_text()) continue;
        for (const auto& [number, library] : value.as_object()) {
            // Only numbered members are libraries.
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) continue;
            if (library.is_text()) {
                // The old form, where the numbered value is the path itself.
                found.push_back(unescape_doubled_backslashes(library.as_text()));
                continue;
            }
            for (const auto& [name, path] : library.as_object()) {
                if (name == "path" && path.is_text()) found.push_back(unescape_doubled_backslashes(path.as_text()));
            }
        }
    }
    return found;
}
