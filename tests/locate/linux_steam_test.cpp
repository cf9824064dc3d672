// The plain decisions of the Linux Steam search: which folders it tries, in
// which order and each once, how it reads either form of a library list,
// and that it never runs on Windows.
#include "locate/linux_steam.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "acf/acf_parser.hpp"

namespace {

// Parses ACF text with a fresh acf_parser, so each case gets its own tree.
acf_node read(const std::string& text) {
    std::istringstream in(text);
    acf_parser parser;
    return parser.read_acf(in);
}

// Of the four combinations, only a true first flag with a false second turns the search on.
TEST(linux_steam, runs_only_under_wine_and_only_when_nothing_was_found) {
    EXPECT_TRUE(linux_search_applies(true, false));
    EXPECT_FALSE(linux_search_applies(true, true));
    EXPECT_FALSE(linux_search_applies(false, false));  // Windows: as it always was
    EXPECT_FALSE(linux_search_applies(false, true));
}

TEST(linux_steam, tries_the_client_proton_names_then_the_homes_clients_in_order) {
    linux_environment environment;
    environment.wine_home = L"\\??\\Z:\\home\\deck";
    environment.compat_client_install_path = L"/home/deck/.local/share/Steam";
    const std::vector<linux_place> expected = {
        {L"/home/deck/.local/share/Steam", true},
        {L"Z:\\home\\deck\\.steam\\steam", false},
        {L"Z:\\home\\deck\\.steam\\root", false},
        {L"Z:\\home\\deck\\.local\\share\\Steam", false},
        {L"Z:\\home\\deck\\.steam\\debian-installation", false},
        {L"Z:\\home\\deck\\.var\\app\\com.valvesoftware.Steam\\.local\\share\\Steam", false},
        {L"Z:\\home\\deck\\.var\\app\\com.valvesoftware.Steam\\data\\Steam", false},
        {L"Z:\\home\\deck\\snap\\steam\\common\\.local\\share\\Steam", false},
    };
    EXPECT_EQ(linux_steam_roots(environment), expected);
    // Without the variables, the home alone; without a home, nothing.
    environment.compat_client_install_path = L"";
    EXPECT_EQ(linux_steam_roots(environment).size(), 7u);
    EXPECT_TRUE(linux_steam_roots({}).empty());
}

// The positional environments give the game folder, two app ids and two more members left empty.
// The folder is taken, marked true, when either app id equals the requested one and the folder is
// not empty.
TEST(linux_steam, takes_the_folder_proton_names_only_for_this_game) {
    struct proton_case {
        const char* name;
        linux_environment environment;
        bool taken;
    };
    const proton_case cases[] = {
        {"the app id matches", {L"/games/Sample", L"4000", {}, {}, {}}, true},
        {"SteamAppId matches", {L"/games/Sample", {}, L"4000", {}, {}}, true},
        {"another game's", {L"/games/Other", L"4001", L"4001", {}, {}}, false},
        {"no app id at all", {L"/games/Sample", {}, {}, {}, {}}, false},
        {"no folder", {L"", L"4000", {}, {}, {}}, false},
    };
    for (const proton_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<linux_place> folder = proton_game_folder(c.environment, "4000");
        EXPECT_EQ(folder.has_value(), c.taken);
        if (folder) EXPECT_EQ(*folder, (linux_place{*c.environment.compat_install_path, true}));
    }
}

TEST(linux_steam, shows_a_unix_path_on_wines_drive_z) {
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/run/media/mmcblk0p1", L"Z:\\run\\media\\mmcblk0p1"},
        {L"/home/deck/My Games/Steam Library", L"Z:\\home\\deck\\My Games\\Steam Library"},
        {L"/run/media/deck/\u00C6r\u00F8 \u65E5\u672C/", L"Z:\\run\\media\\deck\\\u00C6r\u00F8 \u65E5\u672C"},
        {L"/", L"Z:\\"},
    };
    for (const auto& [unix_path, windows] : cases) {
        SCOPED_TRACE(testing::Message() << std::string(unix_path, unix_path + wcslen(unix_path)));
        EXPECT_EQ(unix_path_on_z(unix_path), windows);
    }
    EXPECT_EQ(home_from_wine(L"\\??\\Z:\\home\\deck"), std::wstring(L"Z:\\home\\deck"));
    EXPECT_EQ(home_from_wine(L""), std::nullopt);
}

// The top key matches in any capitals. Entries may be objects with a path member or plain text
// values. Text members with names such as TimeNextStatsReport are skipped, and doubled backslashes
// in the ACF text come back single. A missing list, a list that is text, or a library without a
// path yields no paths rather than an error.
TEST(linux_steam, reads_both_forms_of_a_library_list) {
    struct list_case {
        const char* name;
        std::string text;
        std::vector<std::string> paths;
    };
    const list_case cases[] = {
        {"today's form, from the Linux client",
         "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/deck/.local/share/Steam\"\n\t\t\"label\"\t\t\"\"\n"
         "\t\t\"apps\"\n\t\t{\n\t\t\t\"4000\"\t\t\"1\"\n\t\t}\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/run/media/mmcblk0p1\"\n\t}\n}\n",
         {"/home/deck/.local/share/Steam", "/run/media/mmcblk0p1"}},
        {"Proton's: capitalised, text values that are Z: paths, and text members beside them",
         "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n\t\"ContentStatsID\"\t\t\"-123\"\n"
         "\t\"1\"\t\t\"Z:\\\\home\\\\deck\\\\.local\\\\share\\\\Steam\"\n\t\"2\"\t\t\"Z:\\\\run\\\\media\\\\mmcblk0p1\"\n}\n",
         {"Z:\\home\\deck\\.local\\share\\Steam", "Z:\\run\\media\\mmcblk0p1"}},
        {"the old form with objects", "\"LibraryFolders\" { \"1\" { \"path\" \"/mnt/games\" } }", {"/mnt/games"}},
        {"other capitals still", "\"LIBRARYFOLDERS\" { \"0\" { \"path\" \"/a\" } }", {"/a"}},
        {"no list at all", "\"something\" { }", {}},
        {"a list that holds text", "\"libraryfolders\" \"x\"", {}},
        {"a library without a path", "\"libraryfolders\" { \"0\" { \"label\" \"x\" } }", {}},
    };
    for (const list_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library_paths(read(c.text)), c.paths);
    }
}

// same counts "link to C" and "C" as one folder, so the later C is dropped. A and a are different
// strings under this predicate, so both stay: sameness comes entirely from the predicate passed
// in.
TEST(linux_steam, keeps_each_folder_once_in_the_first_place_it_came) {
    // ~/.steam/steam is a link to ~/.local/share/Steam on a Deck: one folder.
    const std::vector<std::wstring> roots = {L"A", L"link to C", L"B", L"C", L"a"};
    const auto same = [](const std::wstring& x, const std::wstring& y) {
        const auto folder = [](const std::wstring& p) { return p == L"link to C" ? std::wstring(L"C") : p; };
        return folder(x) == folder(y);
    };
    EXPECT_EQ(each_once(roots, same), (std::vector<std::wstring>{L"A", L"link to C", L"B", L"a"}));
}

}  // namespace
