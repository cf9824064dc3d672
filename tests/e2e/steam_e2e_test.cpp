// The real installer under Wine finding the game through Steam: the library
// list, the manifests, the install log's bytes and the failures of broken
// Steam files.
#include <gtest/gtest.h>

#include <optional>

#include "tests/e2e/scenario.hpp"

namespace {

// The whole box text expected when the search ends without the game; the three not-found checks
// below compare against it.
constexpr wchar_t not_found_text[] = L"This patch requires Sample Game. Please install it first.";
// Per-user registry key that holds SteamPath; SetUp and TearDown both delete it, so each test
// starts with no Steam value and leaves none behind for the next.
const std::wstring steam_key = L"Software\\Valve\\Steam";

// A path as Steam writes it in libraryfolders.vdf: UTF-8, backslashes doubled.
std::string steam_text(const fs::path& path) {
    // The path is converted to UTF-8 before doubling, and a backslash byte never occurs inside a
    // multi-byte UTF-8 sequence, so doubling byte by byte is enough: C:\e2e\Lib becomes
    // C:\\e2e\\Lib.
    std::string out;
    for (char c : to_utf8(path.wstring())) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

// One library block with a "path" and an empty "label"; path_text goes in unescaped, so callers
// pass VDF text that is already escaped, either from steam_text or written by hand such as
// "C:\\\\nowhere".
std::string library(const std::string& key, const std::string& path_text) {
    return "\t\"" + key + "\"\n\t{\n\t\t\"path\"\t\t\"" + path_text + "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
}

// With an empty members string this gives a list holding no libraries, which is the first case of
// no_library_holding_the_game_means_not_found.
std::string library_list(const std::string& members) { return "\"libraryfolders\"\n{\n" + members + "}\n"; }

// Blocks under the key "a", each inside the one before, never closed.
std::string nested(std::size_t levels) {
    std::string text;
    // Each level appends the four characters "a"{, so nested(4'000'000) is 16,000,000 bytes, the
    // 16 MB case below.
    text.reserve(levels * 4);
    for (std::size_t i = 0; i < levels; ++i) text += "\"a\"{";
    return text;
}

// appid 4000 matches the appmanifest_4000.acf name that write_manifest uses; install_dir is
// inserted unescaped, so a separator must be doubled by the caller.
std::string manifest(const std::string& install_dir) {
    return "\"AppState\"\n{\n\t\"appid\"\t\t\"4000\"\n\t\"name\"\t\t\"Sample Game\"\n\t\"installdir\"\t\t\"" +
           install_dir + "\"\n}\n";
}

class steam : public ::testing::Test {
protected:
    void SetUp() override { delete_user_tree(steam_key); }
    void TearDown() override { delete_user_tree(steam_key); }

    // A scenario with one patch file, unregistered with the publisher, and a
    // Steam folder of its own named in SteamPath.
    scenario make(const std::wstring& name) {
        // The order matters: steam_folder is set here, so write_library_list and
        // first_line(steam_folder) are only meaningful after make, and SteamPath points at this
        // scenario's own Steam folder.
        scenario s(name);
        s.install_executable();
        s.write_config({});
        write_file(s.archives() / L"patch.txt", "patched");
        steam_folder = s.root / L"Steam";
        fs::create_directories(steam_folder / L"steamapps");
        set_user_string(steam_key, L"SteamPath", steam_folder.wstring());
        return s;
    }

    // Always writes into the Steam folder of the most recent make, which is where the installer
    // looks through SteamPath.
    void write_library_list(const std::string& text) {
        write_file(steam_folder / L"steamapps" / L"libraryfolders.vdf", text);
    }

    static void write_manifest(const fs::path& library_folder, const std::string& text) {
        write_file(library_folder / L"steamapps" / L"appmanifest_4000.acf", text);
    }

    // The game installed in a library: its manifest and its folder.
    static void install_game(const fs::path& library_folder) {
        // The manifest's installdir "Sample Game" names the very folder created on the next line
        // under steamapps\common, so the game counts as present.
        write_manifest(library_folder, manifest("Sample Game"));
        fs::create_directories(library_folder / L"steamapps" / L"common" / L"Sample Game");
    }

    static std::string log_of(const scenario& s) { return read_file(s.working_folder / L"install_log.log"); }

    // The log's first line when SteamPath is read: status 0 and the value as UTF-8, ended by CRLF
    // like every log line.
    static std::string first_line(const fs::path& steam_path) {
        return "attempt to get Steam install path returned status 0x00000000 and path " +
               to_utf8(steam_path.wstring()) + "\r\n";
    }

    fs::path steam_folder;
};

TEST_F(steam, no_steam_path_logs_one_line_and_the_game_is_not_found) {
    scenario s = make(L"steam_none");
    // Removes the SteamPath that make just set, so the registry read fails and the log records
    // status 0x00000002 with an empty path.
    delete_user_tree(steam_key);
    watched_run run = s.run();
    // Exit code 2 is the not-found outcome; the broken-file cases expect 3 and a running game 1.
    EXPECT_EQ(run.exit_code, 2u);
    ASSERT_EQ(run.boxes.size(), 1u);
    expect_not_found_under_wine(run, not_found_text);
    EXPECT_EQ(steam_lines_of_log(log_of(s)), "attempt to get Steam install path returned status 0x00000002 and path \r\n");
}

TEST_F(steam, game_in_the_second_library_is_found_and_patched) {
    scenario s = make(L"steam_two");
    const fs::path first = s.root / L"LibA";
    const fs::path second = s.root / L"LibB";
    fs::create_directories(first / L"steamapps");
    install_game(second);
    // LibA has a steamapps folder but no manifest, so its line reads false before LibB's reads
    // true, in the order the keys are listed.
    write_library_list(library_list(library("0", steam_text(first)) + library("1", steam_text(second))));

    expect_installed(s.run());
    EXPECT_EQ(read_file(second / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"), "patched");
    EXPECT_EQ(log_of(s), first_line(steam_folder) + "manifest found in " + to_utf8(first.wstring()) +
                             ": false\r\nmanifest found in " + to_utf8(second.wstring()) + ": true\r\n");

    // A second run writes the log afresh.
    write_file(s.working_folder / L"install_log.log", "stale\r\nstale\r\nstale\r\nstale\r\nstale\r\n");
    // The five stale lines written just before are gone and the expected text is the same as for
    // the first run, so the log is recreated rather than appended to.
    expect_installed(s.run());
    EXPECT_EQ(log_of(s), first_line(steam_folder) + "manifest found in " + to_utf8(first.wstring()) +
                             ": false\r\nmanifest found in " + to_utf8(second.wstring()) + ": true\r\n");
}

TEST_F(steam, libraries_are_tried_in_byte_order_of_their_keys) {
    scenario s = make(L"steam_order");
    const fs::path two = s.root / L"Two";
    const fs::path ten = s.root / L"Ten";
    install_game(two);
    install_game(ten);
    // The keys compare as bytes, so "10" comes before "2" because '1' < '2'; Ten is tried first,
    // found, and the search stops there.
    write_library_list(library_list(library("2", steam_text(two)) + library("10", steam_text(ten))));
    expect_installed(s.run());
    EXPECT_TRUE(fs::exists(ten / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"));
    // Two also holds the game but is never reached, so it gets neither the patch nor a log line.
    EXPECT_FALSE(fs::exists(two / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"));
    EXPECT_EQ(log_of(s), first_line(steam_folder) + "manifest found in " + to_utf8(ten.wstring()) + ": true\r\n");
}

TEST_F(steam, steam_path_with_forward_slashes_and_real_world_library_lists) {
    scenario s = make(L"steam_real");
    // Steam stores its own folder with forward slashes; joins add backslashes.
    std::wstring forward = steam_folder.wstring();
    for (wchar_t& c : forward) {
        if (c == L'\\') c = L'/';
    }
    // Replaces the backslashed value that make wrote with the forward-slash form, which the first
    // log line then repeats unchanged.
    set_user_string(steam_key, L"SteamPath", forward);
    const fs::path accented = s.root / L"Biblioth\u00E8que";
    const fs::path cyrillic = s.root / L"\u0418\u0433\u0440\u044B";
    const fs::path last = s.root / L"Last";
    install_game(last);
    // The list mixes a top-level string entry with the blocks, two libraries whose folders are
    // never created, a UNC share path, and a path ending in one backslash that stays in the logged
    // join.
    write_library_list(library_list("\t\"contentstatsid\"\t\t\"-3457340823\"\n" + library("0", steam_text(accented)) +
                                    library("1", steam_text(cyrillic)) + library("2", "\\\\\\\\e2e-server\\\\share") +
                                    library("3", steam_text(last) + "\\\\")));
    expect_installed(s.run());
    EXPECT_EQ(read_file(last / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"), "patched");
    // s.root is C:\e2e\steam_real here; the log holds è as the single byte 0xE8 rather than its
    // UTF-8 bytes, and each of the four Cyrillic letters as '?'.
    EXPECT_EQ(log_of(s), "attempt to get Steam install path returned status 0x00000000 and path " + to_utf8(forward) +
                             "\r\nmanifest found in " + std::string("C:\\e2e\\steam_real\\Biblioth\xE8que") +
                             ": false\r\nmanifest found in C:\\e2e\\steam_real\\????: false\r\n"
                             "manifest found in \\\\e2e-server\\share: false\r\n"
                             "manifest found in " +
                             to_utf8(last.wstring()) + "\\: true\r\n");
}

TEST_F(steam, no_library_holding_the_game_means_not_found) {
    // No library list at all is Steam without libraries: uninstalling Steam
    // leaves its registry value behind.
    const std::optional<std::string> lists[] = {std::string(), library("0", "C:\\\\nowhere") + library("1", ""),
                                                std::nullopt};
    for (const std::optional<std::string>& members : lists) {
        SCOPED_TRACE(members.value_or("no library list"));
        // Each pass builds its scenario again under the same name, so no pass sees files left by
        // the one before.
        scenario s = make(L"steam_absent");
        if (members) write_library_list(library_list(*members));
        const tree_snapshot before = snapshot(s.root);
        watched_run run = s.run();
        expect_unchanged_but_log(before, snapshot(s.root));
        EXPECT_EQ(run.exit_code, 2u);
        ASSERT_EQ(run.boxes.size(), 1u);
        expect_not_found_under_wine(run, not_found_text);
        const std::string log = steam_lines_of_log(log_of(s));
        // The Steam part of the log must end with this line, whose 26 characters include the CRLF.
        EXPECT_EQ(log.substr(log.size() - 26), "no install folders found\r\n");
    }
}

TEST_F(steam, broken_steam_files_end_the_run_before_anything_is_copied) {
    // The error field is matched as a fragment because its text comes from whichever reader
    // failed, while the plain explanation is checked separately.
    struct broken_case {
        const char* name;
        std::string library_list;  // "<lib>" stands for the library's path
        std::string manifest;      // not written when empty
        const wchar_t* error;      // a part of the box's text
        bool names_manifest;       // the box's File: line is the manifest
    };
    const std::string one_library = library_list(library("0", "<lib>"));
    // An empty manifest means the failure must come from the library list itself; the NUL cases
    // build strings with an explicit length so the NUL byte is kept, 6 and 7 characters long.
    const broken_case cases[] = {
        {"no libraryfolders", "\"LibraryFolders\" { }", "", L"bad variant access", false},
        {"libraryfolders holds text", "\"libraryfolders\" \"x\"", "", L"bad variant access", false},
        {"malformed library list", "\"libraryfolders\" { \"0\" }", "", L"not a valid place to close a subobject",
         false},
        {"library without path", library_list("\t\"0\" { \"label\" \"\" }\n"), "", L"invalid map<K, T> key", false},
        {"path holds a block", library_list("\t\"0\" { \"path\" { } }\n"), "", L"bad variant access", false},
        {"path not UTF-8", library_list(library("0", "C:\\\\\xFF")), "", L"Unicode", false},
        {"malformed manifest", one_library, "\"AppState\" { \"installdir\" ", L"premature end of file", true},
        {"no AppState", one_library, "\"appid\" \"4000\"\n\"installdir\" \"Sample Game\"\n", L"bad variant access",
         true},
        {"no installdir", one_library, "\"AppState\" { \"appid\" \"4000\" }", L"invalid map<K, T> key", true},
        {"installdir holds a block", one_library, "\"AppState\" { \"installdir\" { } }", L"bad variant access", true},
        {"installdir not UTF-8", one_library, manifest("Game\xC3"), L"Unicode", true},
        {"installdir empty", one_library, manifest(""), L"no plain folder name", true},
        {"installdir parent", one_library, manifest(".."), L"no plain folder name", true},
        {"installdir with a separator", one_library, manifest("..\\\\..\\\\Windows"), L"no plain folder name", true},
        {"installdir absolute", one_library, manifest("C:\\\\Windows"), L"no plain folder name", true},
        {"installdir rooted", one_library, manifest("/etc"), L"no plain folder name", true},
        {"installdir holding NUL", one_library, manifest(std::string("Game\0x", 6)), L"no plain folder name", true},
        {"library path holding NUL", library_list(library("0", std::string("<lib>\0x", 7))), "",
         L"a library's \"path\" holds a NUL character", false},
        {"library list nested 10,000 deep", "\"libraryfolders\" {" + nested(10000), "",
         L"blocks nested more than 256 levels deep", false},
        {"library list of 16 MB nested as deep as it goes", nested(4'000'000), "",
         L"blocks nested more than 256 levels deep", false},
        {"manifest nested 10,000 deep", one_library, "\"AppState\" {" + nested(10000),
         L"blocks nested more than 256 levels deep", true},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario s = make(L"steam_broken");
        const fs::path lib = s.root / L"Lib";
        // The game folder exists in every case, so the run fails on the broken file and not on a
        // missing folder.
        fs::create_directories(lib / L"steamapps" / L"common" / L"Sample Game");
        std::string list = c.library_list;
        // Only the first "<lib>" is replaced, 5 being its length, with the escaped path of this
        // case's library.
        if (auto at = list.find("<lib>"); at != std::string::npos) list.replace(at, 5, steam_text(lib));
        if (!list.empty()) write_library_list(list);
        if (!c.manifest.empty()) write_manifest(lib, c.manifest);
        const tree_snapshot before = snapshot(s.root);

        watched_run run = s.run();
        // Only the log may differ from the snapshot, so nothing was copied or moved before the run
        // stopped.
        expect_unchanged_but_log(before, snapshot(s.root));
        EXPECT_EQ(run.exit_code, 3u);
        ASSERT_EQ(run.boxes.size(), 1u);
        const std::wstring& text = run.boxes[0].text;
        EXPECT_EQ(run.boxes[0].caption, L"Sample Game patch installer");
        EXPECT_NE(text.find(L"searching the Steam libraries for the game failed"), std::wstring::npos) << text;
        EXPECT_NE(text.find(c.error), std::wstring::npos) << text;
        // List cases must name libraryfolders.vdf in the Steam folder, manifest cases the manifest
        // in the library.
        const fs::path named = c.names_manifest ? lib / L"steamapps" / L"appmanifest_4000.acf"
                                                : steam_folder / L"steamapps" / L"libraryfolders.vdf";
        EXPECT_NE(text.find(L"File: " + named.wstring() + L"\n"), std::wstring::npos) << text;
        // What is wrong with the file in plain words first, the reader's own in parentheses.
        const std::wstring plain = c.names_manifest
                                       ? L"Error: this file is not a game manifest in the form Steam writes it ("
                                       : L"Error: this file is not a list of Steam libraries in the form Steam writes it (";
        EXPECT_NE(text.find(plain), std::wstring::npos) << text;
        // The plain explanation must come before the reader's own message, which sits inside its
        // parentheses.
        EXPECT_LT(text.find(plain), text.find(c.error)) << text;
        EXPECT_NE(text.find(L"Start Steam once so that it rewrites its files, then run the patch again."),
                  std::wstring::npos)
            << text;
        EXPECT_FALSE(fs::exists(lib / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"));
        // Checks the parent of the game folder too, so a patch written one level too high would
        // also be caught.
        EXPECT_FALSE(fs::exists(lib / L"steamapps" / L"common" / L"patch.txt"));
    }
}

TEST_F(steam, the_log_is_left_alone_when_the_publisher_value_finds_the_game) {
    scenario s = make(L"steam_registry_first");
    // A log from an earlier search that this run must not rewrite.
    write_file(s.working_folder / L"install_log.log", "an earlier search\r\n");
    const fs::path game = s.root / L"Game";
    fs::create_directories(game);
    // The publisher's value names a game folder that exists, so the Steam search is never run and
    // the log keeps its one line.
    registered_game registration("e2e-not-registered", game.wstring());
    expect_installed(s.run());
    EXPECT_EQ(read_file(game / L"patch.txt"), "patched");
    EXPECT_EQ(log_of(s), "an earlier search\r\n");
}

TEST_F(steam, a_log_that_cannot_be_created_does_not_stop_the_search) {
    scenario s = make(L"steam_no_log");
    // A folder where the log file should go makes creating the log fail, yet the library is still
    // searched and patched.
    fs::create_directories(s.working_folder / L"install_log.log");  // a folder in the file's place
    const fs::path lib = s.root / L"Lib";
    install_game(lib);
    write_library_list(library_list(library("0", steam_text(lib))));
    expect_installed(s.run());
    EXPECT_EQ(read_file(lib / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"), "patched");
}

// Steam leaves manifests behind when a library moves, and uninstallers leave
// the publisher's value behind: only a game folder that is there counts, and
// the installer never makes one.
TEST_F(steam, game_folders_that_are_not_there_are_passed_over) {
    scenario s = make(L"steam_stale");
    const fs::path stale = s.root / L"Stale";
    const fs::path real = s.root / L"Real";
    // The stale library has a manifest but no steamapps\common folder, so it is found in the log
    // and then passed over.
    write_manifest(stale, manifest("Sample Game"));
    install_game(real);
    write_library_list(library_list(library("0", steam_text(stale)) + library("1", steam_text(real))));
    // The publisher's value names a folder an uninstaller removed.
    registered_game registration("e2e-not-registered", (s.root / L"Uninstalled").wstring());

    expect_installed(s.run());
    EXPECT_EQ(read_file(real / L"steamapps" / L"common" / L"Sample Game" / L"patch.txt"), "patched");
    // The installer created no game folder for the stale manifest, nor for the uninstalled one
    // checked next.
    EXPECT_FALSE(fs::exists(stale / L"steamapps" / L"common"));
    EXPECT_FALSE(fs::exists(s.root / L"Uninstalled"));
    // The stale library's manifest was found, so its line says so.
    EXPECT_EQ(log_of(s), first_line(steam_folder) + "manifest found in " + to_utf8(stale.wstring()) +
                             ": true\r\nmanifest found in " + to_utf8(real.wstring()) + ": true\r\n");

    // With no real folder anywhere, the game is not installed.
    write_library_list(library_list(library("0", steam_text(stale))));
    // Taken after the list is rewritten to the stale library alone, so the second run may change
    // nothing but the log.
    const tree_snapshot before = snapshot(s.root);
    watched_run run = s.run();
    EXPECT_EQ(run.exit_code, 2u);
    ASSERT_EQ(run.boxes.size(), 1u);
    expect_not_found_under_wine(run, not_found_text);
    expect_unchanged_but_log(before, snapshot(s.root));
    // The stale manifest still logs true, and the search then ends with no install folders found.
    EXPECT_EQ(steam_lines_of_log(log_of(s)), first_line(steam_folder) + "manifest found in " +
                                                  to_utf8(stale.wstring()) + ": true\r\nno install folders found\r\n");
}

TEST_F(steam, a_running_game_stops_the_run_before_anything_is_looked_up) {
    // No publisher's value: a check made after the lookups would show itself
    // in the log of the Steam search.
    scenario s = make(L"steam_running");
    const fs::path lib = s.root / L"Lib";
    install_game(lib);
    write_library_list(library_list(library("0", steam_text(lib))));
    // The program is copied in as SampleGame.exe and kept running by game_process until the test
    // ends.
    fs::copy_file(built_stand_in_game(), s.root / L"SampleGame.exe");
    background_program game_process(s.root / L"SampleGame.exe");
    const tree_snapshot before = snapshot(s.root);
    watched_run run = s.run();
    EXPECT_EQ(run.exit_code, 1u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, L"Please close Sample Game before installing the patch.");
    // No log file at all shows the run stopped before the Steam lookup, since that lookup would
    // have written one.
    EXPECT_FALSE(fs::exists(s.working_folder / L"install_log.log"));
    EXPECT_EQ(snapshot(s.root), before);
}

}  // namespace
