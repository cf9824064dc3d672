// The real installer and remover under Wine, on a game folder that others
// have written to: links where the game's files were (as mod managers make
// them), a journal edited, damaged, made read-only or replaced by a folder.
// In every case nothing outside the game folder is written, moved or
// deleted, no original is lost, and no run is stuck.
#include "tests/e2e/game_case.hpp"

namespace {

class untrusted : public game_case {
protected:
    // A game with a file the patch replaces, one it adds, and a folder it
    // creates; beside the game, a folder the runs must never touch.
    scenario& lay_out(const std::wstring& name) {
        // Links left by an earlier try are not listed under Wine: gone first.
        run_unix("rm -rf " + quote_path(fs::path(L"C:\\e2e") / name));
        scenario& s = make(name);
        outside = s.root / L"outside";
        write_file(outside / L"victim.txt", "the player's own file, outside the game");
        write_file(s.archives() / L"data" / L"a.txt", "patched a");
        write_file(game / L"data" / L"a.txt", "original a");
        write_file(s.archives() / L"data" / L"new.txt", "patched new");
        write_file(s.archives() / L"created" / L"c.txt", "patched c");
        write_file(game / L"game.exe", "the game");
        return s;
    }

    // One append at a time: GCC 12 warns wrongly of overlapping copies in
    // "literal" + string.
    static std::string quote_path(const fs::path& path) {
        std::string quoted(1, '\'');
        quoted += unix_path(path);
        quoted += '\'';
        return quoted;
    }

    // The journal an install of this patch leaves, rewritten.
    void rewrite_journal(const std::string& from, const std::string& to) {
        std::string journal = read_file(game / L"patch-journal.txt");
        const std::size_t at = journal.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in:\n" << journal;
        journal.replace(at, from.size(), to);
        write_file(game / L"patch-journal.txt", journal);
    }

    fs::path outside;
};

void expect_refused(const watched_run& run, const std::wstring& caption, const std::vector<std::wstring>& fragments) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 3u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, caption);
    for (const std::wstring& fragment : fragments) {
        EXPECT_NE(run.boxes[0].text.find(fragment), std::wstring::npos) << fragment << "\nin:\n" << run.boxes[0].text;
    }
}

constexpr wchar_t remover_caption[] = L"Sample Game patch remover";

// A game file that is a link to a file elsewhere: neither the link's target
// nor the link is moved or written; the run stops before it changes anything.
TEST_F(untrusted, a_game_file_that_is_a_link_stops_the_install_and_its_target_is_untouched) {
    scenario& s = lay_out(L"linked_original");
    fs::remove(game / L"data" / L"a.txt");
    make_unix_link(game / L"data" / L"a.txt", "../../outside/victim.txt");
    const tree_snapshot before = snapshot(s.root);
    expect_refused(s.run(), game_caption,
                   {L"The patch was not installed: " + (game / L"data" / L"a.txt").wstring() +
                        L" is a link to a file elsewhere",
                    L"The game is unchanged; nothing was copied."});
    EXPECT_EQ(snapshot(s.root), before);
    EXPECT_TRUE(is_unix_link(game / L"data" / L"a.txt"));
}

// A dangling link where the patch adds a file: Wine lists it nowhere, and
// the copy would have written through it.
TEST_F(untrusted, a_dangling_link_where_a_file_is_added_stops_the_install) {
    scenario& s = lay_out(L"dangling");
    make_unix_link(game / L"data" / L"new.txt", "../../outside/made_through_the_link.txt");
    const tree_snapshot before = snapshot(s.root);
    expect_refused(s.run(), game_caption,
                   {L"The patch was not installed: the patch adds " + (game / L"data" / L"new.txt").wstring() +
                    L", but a link"});
    EXPECT_EQ(snapshot(s.root), before);
    EXPECT_FALSE(fs::exists(outside / L"made_through_the_link.txt"));
    EXPECT_TRUE(is_unix_link(game / L"data" / L"new.txt"));
}

// After an install, a kept original or a created folder that has become a
// link: the remover names it and changes nothing; once the player puts it
// right, the removal gives back the original game.
TEST_F(untrusted, an_original_or_a_folder_that_became_a_link_stops_the_removal) {
    struct swap_case {
        const wchar_t* name;
        fs::path (*swapped)(const fs::path& game);
        std::string target;
    };
    const swap_case cases[] = {
        {L"swapped_original", [](const fs::path& g) { return g / L"data" / L"a.txt.before-patch"; },
         "../../outside/victim.txt"},
        {L"swapped_folder", [](const fs::path& g) { return g / L"created"; }, "../outside/copy_of_created"},
    };
    for (const swap_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        scenario& s = lay_out(c.name);
        const tree_snapshot original = snapshot(game);
        expect_installed(s.run());
        const fs::path swapped = c.swapped(game);
        const fs::path kept = s.root / L"kept_aside";
        // What was there waits where the player can put it back.
        run_unix("mkdir -p " + quote_path(outside / L"copy_of_created") + " && cp -p " +
                 quote_path(game / L"created" / L"c.txt") + " " + quote_path(outside / L"copy_of_created") +
                 " && mv " + quote_path(swapped) + " " + quote_path(kept));
        make_unix_link(swapped, c.target);
        const tree_snapshot before = snapshot(s.root);
        expect_refused(s.run_remover(), remover_caption,
                       {L"The patch was not removed: ", swapped.wstring(),
                        L"The patch is still installed; nothing was changed."});
        EXPECT_EQ(snapshot(s.root), before);
        EXPECT_TRUE(is_unix_link(swapped));
        // Put right, the removal goes through.
        run_unix("rm " + quote_path(swapped) + " && mv " + quote_path(kept) + " " + quote_path(swapped));
        const watched_run removal = s.run_remover();
        EXPECT_EQ(removal.exit_code, 0u);
        EXPECT_EQ(snapshot(game), original);
        EXPECT_EQ(read_file(outside / L"victim.txt"), "the player's own file, outside the game");
    }
}

// A mod manager's hard link: the install moves the game's name aside and
// never writes the shared bytes, so the other name keeps them throughout.
TEST_F(untrusted, a_hard_linked_original_keeps_its_other_names_bytes) {
    scenario& s = lay_out(L"hard_link");
    fs::remove(game / L"data" / L"a.txt");
    ASSERT_TRUE(::CreateHardLinkW((game / L"data" / L"a.txt").c_str(), (outside / L"victim.txt").c_str(), nullptr));
    const tree_snapshot original = snapshot(game);
    expect_installed(s.run());
    EXPECT_EQ(read_file(game / L"data" / L"a.txt"), "patched a");
    EXPECT_EQ(read_file(outside / L"victim.txt"), "the player's own file, outside the game");
    EXPECT_EQ(s.run_remover().exit_code, 0u);
    EXPECT_EQ(snapshot(game), original);
    EXPECT_EQ(read_file(outside / L"victim.txt"), "the player's own file, outside the game");
}

// A game reached through a linked folder (a Steam library behind a link, as
// on the Steam Deck): installed and removed as usual.
TEST_F(untrusted, a_game_reached_through_a_linked_folder_is_patched_and_removed) {
    run_unix("rm -rf " + quote_path(fs::path(L"C:\\e2e\\through_link")));
    fs::create_directories(L"C:\\e2e\\through_link\\library\\Game");
    make_unix_link(L"C:\\e2e\\through_link\\steam", "library");
    scenario& s = make(L"through_link_installer", std::wstring(L"C:\\e2e\\through_link\\steam\\Game"));
    const fs::path linked_game = L"C:\\e2e\\through_link\\steam\\Game";
    write_file(s.archives() / L"data" / L"a.txt", "patched a");
    write_file(linked_game / L"data" / L"a.txt", "original a");
    const tree_snapshot original = snapshot(L"C:\\e2e\\through_link\\library");
    expect_installed(s.run());
    EXPECT_EQ(read_file(L"C:\\e2e\\through_link\\library\\Game\\data\\a.txt"), "patched a");
    EXPECT_EQ(s.run_remover().exit_code, 0u);
    EXPECT_EQ(snapshot(L"C:\\e2e\\through_link\\library"), original);
}

// Journals another program changed: the run stops before it changes
// anything, names the journal, and sends the player nowhere an original
// could be lost; the outside folder is never touched.
TEST_F(untrusted, a_journal_edited_to_act_elsewhere_stops_both_programs) {
    struct journal_case {
        const wchar_t* name;
        std::string from;
        std::string to;
    };
    const journal_case cases[] = {
        {L"climbing", "planned\n", "add\t..\\outside\\victim.txt\t39\t1\nplanned\n"},
        {L"duplicate", "planned\n", "add\tdata\\a.txt\t9\t1\nplanned\n"},
    };
    for (const journal_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        scenario& s = lay_out(c.name);
        expect_installed(s.run());
        // An install that was interrupted, with one more record of its own.
        rewrite_journal("verified\nkept\ncleaned\n", "");
        rewrite_journal(c.from, c.to);
        const tree_snapshot before = snapshot(s.root);
        for (bool remover : {false, true}) {
            const watched_run run = remover ? s.run_remover() : s.run();
            expect_refused(run, remover ? remover_caption : game_caption,
                           {(game / L"patch-journal.txt").wstring(), L"damaged or changed by another program",
                            L"Keep the files whose names end in \".before-patch\""});
            EXPECT_EQ(snapshot(s.root), before);
        }
    }
}

// A journal that is a folder, or a link to a file elsewhere (which every
// write would go through), reads as damaged; a read-only one is still the
// runs' to delete, so no run is stuck.
TEST_F(untrusted, a_journal_that_is_a_folder_a_link_or_read_only_leaves_no_run_stuck) {
    scenario& s = lay_out(L"journal_folder");
    fs::create_directories(game / L"patch-journal.txt");
    const tree_snapshot before = snapshot(s.root);
    expect_refused(s.run(), game_caption,
                   {(game / L"patch-journal.txt").wstring(), L"damaged or changed by another program"});
    EXPECT_EQ(snapshot(s.root), before);

    scenario& l = lay_out(L"journal_link");
    make_unix_link(game / L"patch-journal.txt", "../outside/victim.txt");
    const tree_snapshot linked = snapshot(l.root);
    expect_refused(l.run(), game_caption,
                   {(game / L"patch-journal.txt").wstring(), L"damaged or changed by another program"});
    EXPECT_EQ(snapshot(l.root), linked);
    EXPECT_EQ(read_file(outside / L"victim.txt"), "the player's own file, outside the game");

    scenario& r = lay_out(L"journal_read_only");
    const tree_snapshot original = snapshot(game);
    expect_installed(r.run());
    ASSERT_TRUE(::SetFileAttributesW((game / L"patch-journal.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    expect_installed(r.run());  // a second install appends to it
    const watched_run removal = r.run_remover();
    EXPECT_EQ(removal.exit_code, 0u);
    EXPECT_EQ(snapshot(game), original);
    EXPECT_FALSE(has_journal(game));
}

}  // namespace
