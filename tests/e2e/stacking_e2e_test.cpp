// The real installer and remover under Wine with several patches on one
// game, each removed on its own, and with a game whose files Steam's
// verification put back: the game folder compared byte for byte.
#include <map>

#include "tests/e2e/game_case.hpp"

namespace {

using stacking = game_case;

// Every remover box in these cases must carry exactly this caption; expect_remover_box compares it
// in full.
constexpr wchar_t remover_caption[] = L"Sample Game patch remover";

// Today's date as the boxes give when a patch was installed.
std::wstring today() {
    // GetSystemTime gives the current UTC time, so the expected date is the UTC day.
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    wchar_t text[16];
    // Year, month and day are zero-padded to 4, 2 and 2 digits, so the text is always 10
    // characters and fits the 16-character buffer with its terminator.
    swprintf(text, 16, L"%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
    return text;
}

// The game: three files a patch may replace, and one no patch touches.
std::map<std::wstring, std::string> game_files() {
    // keep.bin appears in none of the patch file maps below, so every removal must leave it
    // untouched. The map lets verify_in_steam look up a file's original bytes by its place.
    return {{L"readme.txt", "the game's readme"},
            {L"data\\a.bin", "the game's a"},
            {L"data\\b.bin", "the game's b"},
            {L"data\\keep.bin", "no patch touches this"}};
}

// Lets one scenario's installer folder serve several patches in turn: each use swaps the archives
// and config for another patch while the installer and remover stay in place.
class kits {
public:
    // s_ is only a reference, so the scenario must outlive this kit.
    kits(scenario& s, config_fields fields) : s_(s), fields_(std::move(fields)) {}

    // Makes the kit's archives hold `name`'s files and config.json.
    void use(const std::optional<std::string>& name, const std::map<std::wstring, std::string>& files) {
        // The archives are emptied first so that an earlier patch's files do not ride along with
        // the next one. Without this, installing "Translation" after the fix would also copy
        // new\fix.txt.
        remove_tree(s_.archives());
        fs::create_directories(s_.archives());
        for (const auto& [place, bytes] : files) write_file(s_.archives() / place, bytes);
        // Works on a copy, so fields_ keeps the base config for later calls; only patch_name
        // differs from one patch to the next.
        config_fields fields = fields_;
        fields.patch_name = name;
        s_.write_config(fields);
    }

private:
    scenario& s_;
    config_fields fields_;
};

// Two replacements of game files (readme.txt and data\a.bin) and one file the game does not have.
const std::map<std::wstring, std::string> fix_files = {{L"readme.txt", "fix's readme"},
                                                       {L"data\\a.bin", "fix's a"},
                                                       {L"new\\fix.txt", "fix's own file"}};
// Shares no file with fix_files, so the two patches can come off in either order.
const std::map<std::wstring, std::string> disjoint_files = {{L"data\\b.bin", "translation's b"},
                                                            {L"new\\text.txt", "translation's own file"}};
// Shares readme.txt with fix_files, so the fix cannot come off while "Translation" is still
// installed over it.
const std::map<std::wstring, std::string> overlapping_files = {{L"readme.txt", "translation's readme"},
                                                               {L"data\\b.bin", "translation's b"}};

// The fix removed, one of whose two replaced files Steam had put back.
constexpr wchar_t fix_removed_one_restored[] =
    L"Patch \"Widescreen Fix\" removed: the game's files are as they were before the patch was installed.\n\n1 of "
    L"its files had already been restored (by Steam, for example); the copies of their originals that the patch had "
    L"kept were cleaned up.";

// The ASSERTs stop the test before boxes[0] is read when the run timed out or showed a different
// number of boxes.
void expect_remover_box(const watched_run& run, unsigned status, const std::wstring& text) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, status);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, remover_caption);
    EXPECT_EQ(run.boxes[0].text, text);
}

class stacked : public stacking {
protected:
    // The snapshot is taken before any patch is installed, so expect_same_tree(…, original) checks
    // against the untouched game. The kit takes the fixture's fields as its base config.
    scenario& lay_out(const std::wstring& name) {
        scenario& s = make(name);
        for (const auto& [place, bytes] : game_files()) write_file(game / place, bytes);
        original = snapshot(game);
        kit = std::make_unique<kits>(s, fields);
        return s;
    }
    // The exit status and box count are ASSERTed because later steps depend on a completed
    // install. An unnamed patch gets the generic success text.
    void install(scenario& s, const std::optional<std::string>& name, const std::map<std::wstring, std::string>& files) {
        kit->use(name, files);
        watched_run run = s.run();
        ASSERT_EQ(run.exit_code, 0u);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, name ? L"Patch \"" + from_utf8(*name) + L"\" installed. Have fun ;)"
                                          : std::wstring(L"Patch installed. Have fun ;)"));
    }
    // The archives are left empty, and only config.json names the patch, so the name alone decides
    // which patch the remover is run for.
    watched_run remove(scenario& s, const std::string& name) {
        kit->use(name, {});
        return s.run_remover();
    }

    // The game folder before any patch; each test's final comparison uses it.
    tree_snapshot original;
    std::unique_ptr<kits> kit;
};

// Checks that removing the fix leaves "Translation" fully in place, and that removing
// "Translation" afterwards restores the untouched game.
TEST_F(stacked, disjoint_patches_come_off_one_at_a_time) {
    scenario& s = lay_out(L"stack_disjoint");
    install(s, "Widescreen Fix", fix_files);
    install(s, "Translation", disjoint_files);
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       L"Patch \"Widescreen Fix\" removed: the files it had changed are as they were before it was "
                       L"installed.\n\nThese patches stay installed: \"Translation\" (installed on " + today() + L").");
    // The fix's originals are back; the translation's files and originals are untouched.
    EXPECT_EQ(read_file(game / L"readme.txt"), "the game's readme");
    EXPECT_EQ(read_file(game / L"data" / L"a.bin"), "the game's a");
    EXPECT_FALSE(fs::exists(game / L"new" / L"fix.txt"));
    EXPECT_EQ(read_file(game / L"data" / L"b.bin"), "translation's b");
    // The kept original of "Translation" is still present, so removing the fix did not touch the
    // other patch's records.
    EXPECT_EQ(read_file(game / L"data" / L"b.bin.before-patch"), "the game's b");
    EXPECT_EQ(read_file(game / L"new" / L"text.txt"), "translation's own file");
    expect_remover_box(remove(s, "Translation"), 0,
                       L"Patch \"Translation\" removed: the game's files are as they were before the patch was "
                       L"installed.");
    // This whole-tree comparison also fails if any .before-patch copy, journal or new folder is
    // left behind.
    expect_same_tree(snapshot(game), original);
}

TEST_F(stacked, a_later_patch_over_a_shared_file_comes_off_first) {
    scenario& s = lay_out(L"stack_overlap");
    install(s, "Widescreen Fix", fix_files);
    install(s, "Translation", overlapping_files);
    const tree_snapshot both = snapshot(game);
    // Exit status 3: the fix wrote readme.txt first and "Translation" wrote it again afterwards,
    // so removing the fix now would undo the later patch.
    watched_run refused = remove(s, "Widescreen Fix");
    expect_remover_box(refused, 3,
                       L"The patch was not removed: " + (game / L"readme.txt").wstring() +
                           L" was written again by the patch \"Translation\", which was installed after this patch.\n\n"
                           L"The patch is still installed; nothing was changed.\n\nRemove the patch \"Translation\" "
                           L"first with its own remover (patches that share files come off in the reverse order they "
                           L"were installed), then run this one again.");
    // A refused removal must leave the patched tree exactly as it was.
    expect_same_tree(snapshot(game), both);
    expect_remover_box(remove(s, "Translation"), 0,
                       L"Patch \"Translation\" removed: the files it had changed are as they were before it was "
                       L"installed.\n\nThese patches stay installed: \"Widescreen Fix\" (installed on " + today() +
                           L").");
    // The original that "Translation" kept for readme.txt was the fix's version, so removing
    // "Translation" puts the fix's readme back.
    EXPECT_EQ(read_file(game / L"readme.txt"), "fix's readme");
    EXPECT_EQ(read_file(game / L"data" / L"b.bin"), "the game's b");
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       L"Patch \"Widescreen Fix\" removed: the game's files are as they were before the patch was "
                       L"installed.");
    expect_same_tree(snapshot(game), original);
}

// The second version replaces b.bin and adds a nested folder, which the first version did not. One
// removal must undo both versions, including new\deeper.
TEST_F(stacked, a_new_version_with_the_same_name_and_other_files_is_removed_with_the_old) {
    scenario& s = lay_out(L"stack_versions");
    install(s, "Widescreen Fix", fix_files);
    install(s, "Widescreen Fix",
            {{L"readme.txt", "fix 2's readme"}, {L"data\\b.bin", "fix 2's b"}, {L"new\\deeper\\two.txt", "fix 2"}});
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       L"Patch \"Widescreen Fix\" removed: the game's files are as they were before the patch was "
                       L"installed.");
    expect_same_tree(snapshot(game), original);
}

// Steam's "Verify integrity of game files" writes the game's own files back,
// and leaves the originals the patch kept and its journal.
void verify_in_steam(const fs::path& game, std::initializer_list<const wchar_t*> places) {
    // Only the listed places are rewritten, each with the game's own bytes from game_files; kept
    // originals and the journal stay as they were.
    const std::map<std::wstring, std::string> files = game_files();
    for (const wchar_t* place : places) write_file(game / place, files.at(place));
}

TEST_F(stacked, after_steam_put_every_file_back_the_remover_cleans_up) {
    scenario& s = lay_out(L"stack_verified");
    install(s, "Widescreen Fix", fix_files);
    // Both files the fix replaced now hold the original bytes, so the remover only has to clean
    // up.
    verify_in_steam(game, {L"readme.txt", L"data\\a.bin"});
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       L"Patch \"Widescreen Fix\" removed: the game's files had already been restored (by Steam's "
                       L"\"Verify integrity of game files\", for example), so the copies of the originals that the "
                       L"patch had kept were cleaned up. The game's files are as they were before the patch was "
                       L"installed.");
    expect_same_tree(snapshot(game), original);
    // And the installer installs again as ever.
    install(s, "Widescreen Fix", fix_files);
    EXPECT_EQ(read_file(game / L"readme.txt"), "fix's readme");
}

TEST_F(stacked, after_steam_put_some_files_back_the_remover_finishes_the_rest) {
    scenario& s = lay_out(L"stack_half_verified");
    install(s, "Widescreen Fix", fix_files);
    // Only readme.txt is put back, so the remover restores data\a.bin itself; the box counts "1
    // of" the files as already restored.
    verify_in_steam(game, {L"readme.txt"});
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       fix_removed_one_restored);
    expect_same_tree(snapshot(game), original);
}

// A game update wrote new contents over a patched file: the remover stops,
// and its advice leads out: after a verification it cleans up.
TEST_F(stacked, a_game_update_of_a_patched_file_is_named_and_verifying_then_clears_the_way) {
    scenario& s = lay_out(L"stack_updated");
    install(s, "Widescreen Fix", fix_files);
    // The new bytes match neither the fix's version nor the original, which is the case the
    // remover refuses.
    write_file(game / L"data" / L"a.bin", "the update's a");
    const tree_snapshot updated = snapshot(game);
    expect_remover_box(remove(s, "Widescreen Fix"), 3,
                       L"The patch was not removed: the game has changed since the patch was installed (an update, or "
                       L"another mod): " + (game / L"data" / L"a.bin").wstring() +
                           L" is neither as the patch left it nor the original.\n\nThe patch is still installed; "
                           L"nothing was changed.\n\nVerify the game's files in Steam (in the game's Properties, "
                           L"Installed Files, \"Verify integrity of game files\"), then run the remover again: it "
                           L"cleans up what the patch left. If the game was updated since the patch was installed, so "
                           L"that the file stays changed, install the patch again (it takes the updated file as the "
                           L"original), then remove it.");
    expect_same_tree(snapshot(game), updated);
    // Once the original bytes are back, the case is the same as a partial verification and yields
    // the same box.
    verify_in_steam(game, {L"data\\a.bin"});
    expect_remover_box(remove(s, "Widescreen Fix"), 0,
                       fix_removed_one_restored);
    expect_same_tree(snapshot(game), original);
}

// A link where a patched file was, to a file that holds the original's
// bytes, is not the original put back: its kept copy is never deleted on
// the word of a file elsewhere.
TEST_F(stacked, a_link_to_the_originals_bytes_is_not_taken_as_restored) {
    scenario& s = lay_out(L"stack_link_restored");
    install(s, "Widescreen Fix", fix_files);
    // The file lies under the scenario root, outside the game folder, and holds exactly the
    // original readme bytes.
    write_file(s.root / L"outside" / L"readme.txt", game_files().at(L"readme.txt"));
    fs::remove(game / L"readme.txt");
    // The link is made from the Unix side because Wine's CreateSymbolicLinkW makes none.
    make_unix_link(game / L"readme.txt", unix_path(s.root / L"outside" / L"readme.txt"));
    ASSERT_TRUE(is_unix_link(game / L"readme.txt"));
    const tree_snapshot linked = snapshot(game);
    const tree_snapshot outside = snapshot(s.root / L"outside");
    watched_run run = remove(s, "Widescreen Fix");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.exit_code, 3u);
    // Calling rfind with position 0 tests for a prefix: the result is 0 only when the text starts
    // with the expected words.
    EXPECT_EQ(run.boxes[0].text.rfind(L"The patch was not removed: " + (game / L"readme.txt").wstring() + L" is a link", 0),
              0u)
        << run.boxes[0].text;
    expect_same_tree(snapshot(game), linked);
    // The kept original survives, so the refusal deleted nothing on the strength of the linked
    // file.
    EXPECT_EQ(read_file(game / L"readme.txt.before-patch"), game_files().at(L"readme.txt"));
    // The link's target outside the game folder must be left untouched as well.
    expect_same_tree(snapshot(s.root / L"outside"), outside);
    EXPECT_TRUE(is_unix_link(game / L"readme.txt"));
}

}  // namespace
