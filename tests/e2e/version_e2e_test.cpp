// The real installer under Wine with a patch that knows which game version
// it fits ("expects"): a game of another version is refused before anything
// is written.
#include "tests/e2e/game_case.hpp"

namespace {

using game_version = game_case;

const std::string hash_a = "99124f806bc3b419d37ac573192acec5823aaa1c508f7eea1a6aec21d8cc291a";  // "original a"
const std::string hash_b = "0063d7660ed630e73ec1d8055051ed757ced9d3051795edb45b65dda0bd5d4ad";  // "original b"
const std::string hash_c = "8b0aa3efb723f7664e81cc589ef292ddc935bdef304a6af5063cefdc73904e28";  // "original c"

// Adds an "expects" object as the last member of the config's top-level JSON object. The new text
// goes just before the text's last '}', so config_text must contain one. An empty `expects` gives
// `"expects": {}`, which the second case treats as no expectation at all.
std::string config_expecting(const config_fields& fields, const std::string& expects) {
    std::string text = config_text(fields);
    // For example, "{\n  \"a\": 1\n}" becomes "{\n  \"a\": 1,\n  \"expects\": {...}\n\n}". Without
    // the leading comma the JSON would not parse.
    text.insert(text.rfind('}'), ",\n  \"expects\": {" + expects + "}\n");
    return text;
}

TEST_F(game_version, a_patch_made_for_another_version_is_refused_before_anything_is_written) {
    // The raw strings keep two backslashes, so the JSON key reads as data\b.txt. The first case
    // installs only if each hash matches the text written to its file below.
    const std::string all_three = R"("a.txt": ")" + hash_a + R"(", "data\\b.txt": ")" + hash_b +
                                  R"(", "data\\c.txt": ")" + hash_c + "\"";
    struct version_case {
        const char* name;
        std::string expects;
        std::function<void(const fs::path& game)> change;  // how the player's game differs
        // This is the expected exit code. 0 means the install must succeed; any other value means
        // the refusal box is expected.
        unsigned status;
        std::vector<std::wstring> fragments;  // with <game> for the game folder
    };
    const version_case cases[] = {
        {"every file as the patch expects", all_three, [](const fs::path&) {}, 0, {}},
        {"no expectation at all", "", [](const fs::path& game) { write_file(game / L"a.txt", "not the original"); }, 0,
         {}},
        {"one file of another version", all_three,
         [](const fs::path& game) { write_file(game / L"data" / L"b.txt", "not the original"); }, 3,
         {L"The patch was not installed: it was made for another version of the game: <game>\\data\\b.txt is not the "
          L"file it expects.\n"}},
        {"several files of another version", all_three,
         [](const fs::path& game) {
             // Two of the three files differ. The box names one of them, a.txt, and gives the
             // total count.
             write_file(game / L"a.txt", "not the original");
             write_file(game / L"data" / L"c.txt", "not the original");
         },
         3, {L"it was made for another version of the game: <game>\\a.txt is not the file it expects (2 files differ in "
             L"all).\n"}},
        {"a file the patch expects is not there", all_three,
         [](const fs::path& game) { fs::remove(game / L"data" / L"b.txt"); }, 3,
         {L"it was made for another version of the game: <game>\\data\\b.txt, which it replaces, is not in the game "
          L"folder.\n"}},
    };
    for (const version_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archives are laid out first and the game's three originals second. Only after that
        // does `change` make this case's difference.
        scenario& s = make(L"version");
        write_file(s.archives() / L"config.json", config_expecting(fields, c.expects));
        for (const wchar_t* place : {L"a.txt", L"data\\b.txt", L"data\\c.txt"}) {
            write_file(s.archives() / place, "patched");
        }
        write_file(game / L"a.txt", "original a");
        write_file(game / L"data" / L"b.txt", "original b");
        write_file(game / L"data" / L"c.txt", "original c");
        c.change(game);
        // The whole scenario root is snapshotted, archives included. A refusal must leave every
        // byte of it unchanged.
        const tree_snapshot before = snapshot(s.root);
        watched_run run = s.run();
        if (c.status == 0) {
            expect_installed(run);
            // In the "no expectation" case a.txt was changed, yet the install still succeeds.
            // Without "expects", nothing is checked.
            EXPECT_EQ(read_file(game / L"data" / L"b.txt"), "patched");
            continue;
        }
        std::vector<std::wstring> fragments;
        for (std::wstring fragment : c.fragments) {
            // Only the first "<game>" (6 characters) is replaced. Every fragment needs the marker:
            // if it is absent, find gives npos and replace throws.
            fragments.push_back(fragment.replace(fragment.find(L"<game>"), 6, game.wstring()));
        }
        // One sentence for both cases: the game cannot tell which is newer.
        fragments.push_back(L"\n\nThe game is unchanged; nothing was copied.\n\nIf the game was updated after the patch "
                            L"came out, ask the patch's author for a newer version of the patch; if the game is older "
                            L"than the patch, update the game through Steam first.");
        expect_box(run, 3, fragments);
        EXPECT_EQ(snapshot(s.root), before);
    }
}

// Installed once, the game holds the patch's files; installing again judges
// the originals the first install kept, and the version still fits.
TEST_F(game_version, installing_again_judges_the_originals_the_first_install_kept) {
    scenario& s = make(L"version_again");
    write_file(s.archives() / L"config.json", config_expecting(fields, R"("a.txt": ")" + hash_a + "\""));
    write_file(s.archives() / L"a.txt", "patched");
    write_file(game / L"a.txt", "original a");
    // After this install, a.txt holds "patched", which no longer matches hash_a.
    expect_installed(s.run());
    // This second install still succeeds, because it judges the kept original instead.
    expect_installed(s.run());
    // The kept original must still be the game's own file, not overwritten with the patched copy.
    EXPECT_EQ(read_file(game / L"a.txt.before-patch"), "original a");
}

}  // namespace
