// The real installer and remover under Wine, as Linux and Steam Deck players
// run them: no Steam keys in the prefix, Steam in the Unix home (its own
// client, Flatpak's, Snap's, Debian's), libraries on other drives named by
// Unix paths, or Proton's stand-in Steam and variables. Wine derives
// WINEHOMEDIR from the Unix HOME, which CTest sets for these cases to a
// folder of their own (tests/CMakeLists.txt); each case lays out its home
// anew.
#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/scenario.hpp"

namespace {

constexpr wchar_t steam_key[] = L"Software\\Valve\\Steam";
constexpr wchar_t not_found_text[] = L"This patch requires Sample Game. Please install it first.";

std::string manifest_text(const std::string& app_id, const std::string& install_dir) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"" + app_id + "\"\n\t\"installdir\"\t\t\"" + install_dir + "\"\n}\n";
}

// A Steam library holding a game: its manifest and its folder.
void install_in_library(const fs::path& library, const std::string& app_id = "4000") {
    write_file(library / L"steamapps" / (L"appmanifest_" + from_utf8(app_id) + L".acf"),
               manifest_text(app_id, "Sample Game"));
    write_file(library / L"steamapps" / L"common" / L"Sample Game" / L"game.exe", "the game");
}

// Today's library list, of Unix paths.
std::string library_list(const std::vector<fs::path>& libraries) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + unix_path(libraries[i]) +
                "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
    }
    return text + "}\n";
}

// The path as Linux itself resolves it: Wine reaches C: through a link
// named "c:", which no real Linux path holds.
std::string real_unix_path(const fs::path& path) {
    const fs::path answer = L"C:\\e2e_reports\\real_path.txt";
    run_unix("realpath '" + unix_path(path) + "' > '" + unix_path(answer) + "'");
    std::string real = read_file(answer);
    while (!real.empty() && (real.back() == '\n' || real.back() == '\r')) real.pop_back();
    return real;
}

struct layout {
    fs::path home;
    fs::path root;     // where Steam's own folder is laid out
    fs::path library;  // where the game is, when it is installed
};

struct linux_case {
    const char* name;
    const wchar_t* root_below_home;  // the Steam client's folder below the home
    // Lays out what the case needs; returns the Proton variables to set.
    std::function<std::vector<std::pair<std::wstring, std::wstring>>(const layout&)> lay_out;
    bool found;
    std::vector<std::wstring> fragments = {};  // of the not-found box, with <lib> for the library
};

class linux_steam : public ::testing::Test {
protected:
    void SetUp() override { delete_user_tree(steam_key); }
    void TearDown() override { delete_user_tree(steam_key); }
};

const linux_case cases[] = {
    {"a Steam Deck, the game on the SD card", L".local\\share\\Steam",
     [](const layout& l) {
         make_unix_link(l.home / L".steam" / L"steam", "../.local/share/Steam");
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({l.root, l.library}));
         install_in_library(l.library);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"Flatpak Steam", L".var\\app\\com.valvesoftware.Steam\\.local\\share\\Steam",
     [](const layout& l) {
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({l.root, l.library}));
         install_in_library(l.library);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"Snap Steam, the game in the root's own library", L"snap\\steam\\common\\.local\\share\\Steam",
     [](const layout& l) {
         install_in_library(l.root);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"Debian's Steam", L".steam\\debian-installation",
     [](const layout& l) {
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({l.library}));
         install_in_library(l.library);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"the old list form", L".local\\share\\Steam",
     [](const layout& l) {
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf",
                    "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"1\"\t\t\"" +
                        unix_path(l.library) + "\"\n}\n");
         install_in_library(l.library);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"a library path with letters beyond ASCII", L".local\\share\\Steam",
     [](const layout& l) {
         const fs::path library = l.library.parent_path() / L"Biblioth\u00E8que \u00C6r\u00F8";
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({library}));
         install_in_library(library);
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     true},
    {"Proton's stand-in Steam and its variables", nullptr,
     [](const layout& l) {
         // What Proton writes in the prefix: a capitalised list of Z: paths, no manifests.
         const fs::path stand_in = l.library.parent_path() / L"prefix_steam";
         std::string z_path = "Z:" + real_unix_path(l.library);
         std::string escaped;
         for (char c : z_path) escaped += c == '/' ? std::string("\\\\") : std::string(1, c);
         write_file(stand_in / L"steamapps" / L"libraryfolders.vdf",
                    "\"LibraryFolders\"\n{\n\t\"1\"\t\t\"" + escaped + "\"\n}\n");
         set_user_string(steam_key, L"SteamPath", stand_in.wstring());
         install_in_library(l.library);
         return std::vector<std::pair<std::wstring, std::wstring>>{
             {L"STEAM_COMPAT_CLIENT_INSTALL_PATH", from_utf8(unix_path(l.home / L"no_client_here"))},
             {L"SteamAppId", L"4000"}};
     },
     true},
    {"the folder Proton names for this game", nullptr,
     [](const layout& l) {
         write_file(l.library / L"Sample Game" / L"game.exe", "the game");
         return std::vector<std::pair<std::wstring, std::wstring>>{
             {L"STEAM_COMPAT_INSTALL_PATH", from_utf8(unix_path(l.library / L"Sample Game"))},
             {L"STEAM_COMPAT_APP_ID", L"4000"}};
     },
     true},
    {"the folder Proton names for another game", nullptr,
     [](const layout& l) {
         write_file(l.library / L"Other Game" / L"game.exe", "another game");
         return std::vector<std::pair<std::wstring, std::wstring>>{
             {L"STEAM_COMPAT_INSTALL_PATH", from_utf8(unix_path(l.library / L"Other Game"))},
             {L"STEAM_COMPAT_APP_ID", L"4001"}};
     },
     false, {L"no Steam folder was found."}},
    {"another game's manifest only", L".local\\share\\Steam",
     [](const layout& l) {
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({l.library}));
         install_in_library(l.library, "4001");
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     false, {L"the patch looked for the game in these Steam folders: <root>."}},
    {"a library Steam lists that cannot be read", L".local\\share\\Steam",
     [](const layout& l) {
         write_file(l.root / L"steamapps" / L"libraryfolders.vdf", library_list({l.library / L"hidden"}));
         return std::vector<std::pair<std::wstring, std::wstring>>{};
     },
     false, {L"Steam lists these libraries, but they cannot be read (the Steam Linux Runtime may hide them): <lib>\\hidden."}},
};

std::wstring filled(std::wstring text, const layout& l) {
    for (const auto& [mark, path] : {std::pair{std::wstring(L"<root>"), l.root}, std::pair{std::wstring(L"<lib>"), l.library}}) {
        if (const std::size_t at = text.find(mark); at != std::wstring::npos) text.replace(at, mark.size(), path.wstring());
    }
    return text;
}

TEST_F(linux_steam, finds_the_game_through_the_players_linux_steam) {
    for (const linux_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path base = L"C:\\e2e\\linux";
        run_unix("rm -rf '" + unix_path(base) + "'");
        scenario s(L"linux_installer");
        s.install_executable();
        s.write_config({});
        write_file(s.archives() / L"patch.txt", "patched");
        linux_home home;
        layout l{unix_home(), unix_home(), base / L"sdcard"};
        if (c.root_below_home) l.root = l.home / c.root_below_home;
        fs::create_directories(l.library);
        home.set(c.lay_out(l));
        const tree_snapshot steam_before = snapshot(base);
        const tree_snapshot home_before = snapshot(l.home);
        const watched_run run = s.run();
        if (!c.found) {
            expect_not_found_under_wine(run, not_found_text);
            for (const std::wstring& fragment : c.fragments) {
                EXPECT_NE(run.boxes.at(0).text.find(filled(fragment, l)), std::wstring::npos)
                    << filled(fragment, l) << "\nin:\n" << run.boxes.at(0).text;
            }
            EXPECT_EQ(snapshot(base), steam_before);
            EXPECT_EQ(snapshot(l.home), home_before);
            continue;
        }
        expect_installed(run);
        // The patch went into the game's folder, and nowhere else in any Steam folder.
        tree_snapshot after = snapshot(base);
        for (auto& [place, bytes] : snapshot(l.home)) after.emplace(L"home\\" + place, bytes);
        tree_snapshot before_all = steam_before;
        for (auto& [place, bytes] : home_before) before_all.emplace(L"home\\" + place, bytes);
        std::size_t patched = 0;
        for (auto it = after.begin(); it != after.end();) {
            const std::wstring& place = it->first;
            if (place.size() >= 9 && place.compare(place.size() - 9, 9, L"patch.txt") == 0) {
                EXPECT_NE(place.find(L"Sample Game\\patch.txt"), std::wstring::npos) << to_utf8(place);
                ++patched;
                it = after.erase(it);
            } else if (place.find(L"patch-journal") != std::wstring::npos) {
                it = after.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_EQ(patched, 1u);
        EXPECT_EQ(after, before_all);
        // The remover finds it the same way, and gives the game back exactly.
        const watched_run removal = s.run_remover();
        EXPECT_EQ(removal.exit_code, 0u);
        EXPECT_EQ(snapshot(base), steam_before);
        EXPECT_EQ(snapshot(l.home), home_before);
    }
}

// The log keeps the Steam search's lines, then the Linux search's own.
TEST_F(linux_steam, the_log_tells_the_linux_search_after_the_steam_search) {
    const fs::path base = L"C:\\e2e\\linux";
    run_unix("rm -rf '" + unix_path(base) + "'");
    scenario s(L"linux_log");
    s.install_executable();
    s.write_config({});
    write_file(s.archives() / L"patch.txt", "patched");
    linux_home home;
    const fs::path root = unix_home() / L".local" / L"share" / L"Steam";
    install_in_library(root);
    expect_installed(s.run());
    const std::string log = read_file(s.working_folder / L"install_log.log");
    const std::string game = to_utf8((root / L"steamapps" / L"common" / L"Sample Game").wstring());
    EXPECT_EQ(log.rfind("attempt to get Steam install path returned status 0x00000002 and path \r\nlinux steam: ", 0), 0u)
        << log;
    EXPECT_NE(log.find("linux steam: root " + to_utf8(root.wstring()) + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("linux steam: the game's folder is " + game + "\r\n"), std::string::npos) << log;
}

}  // namespace
