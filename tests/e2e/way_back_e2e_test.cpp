// The real installer and remover under Wine, across runs: a run killed at
// any stage is undone by the next run of either program, one run works on a
// game at a time, and the remover gives back the game exactly as it was.
#include <future>

#include "tests/e2e/game_case.hpp"

namespace {

using way_back = game_case;

constexpr std::size_t patch_file_size = 64;
constexpr int replaced_count = 100;
constexpr wchar_t undone_note[] =
    L"\n\nAn earlier run of a patch on this game had been interrupted; what it had changed was undone first.";
constexpr wchar_t removed_text[] = L"Patch removed: the game's files are as they were before the patch was installed.";
// Patches without a name count as one: a removal that takes back more than
// one install of them says so.
constexpr wchar_t two_installs_note[] =
    L"\n\nPatches without a name count as one patch: this took back all 2 installs of such patches on this game.";

std::string sized(const std::string& text, std::size_t size) {
    std::string bytes = text + " ";
    bytes.resize(size, '.');
    return bytes;
}

// A patch that replaces files (data\, its originals of another size), adds
// files into an existing folder (levels\), into a new folder within it, and
// into new nested folders, with one read-only original.
void lay_out_patch(scenario& s, const fs::path& game, int version = 1) {
    const std::string patched = "patched v" + std::to_string(version);
    for (int i = 0; i < replaced_count; ++i) {
        wchar_t name[16];
        swprintf(name, 16, L"f%03d.bin", i);
        write_file(s.archives() / L"data" / name, sized(patched + " " + to_utf8(name), patch_file_size));
        write_file(game / L"data" / name, "original " + to_utf8(name));
    }
    write_file(s.archives() / L"levels" / L"bonus.pak", patched + " bonus");
    write_file(s.archives() / L"levels" / L"extra" / L"one.pak", patched + " one");
    write_file(game / L"levels" / L"main.pak", "the game's own level");
    write_file(s.archives() / L"new" / L"deeper" / L"deepest.txt", patched + " deepest");
    write_file(s.archives() / L"readme.txt", patched + " readme");
    write_file(game / L"readme.txt", "original readme");
    ::SetFileAttributesW((game / L"readme.txt").c_str(), FILE_ATTRIBUTE_READONLY);
}

// The game as the patch of `version` leaves it, but for the originals kept
// beside their files and the journal.
void expect_patched(const fs::path& game, int version = 1) {
    const std::string patched = "patched v" + std::to_string(version);
    for (int i = 0; i < replaced_count; i += 33) {
        wchar_t name[16];
        swprintf(name, 16, L"f%03d.bin", i);
        EXPECT_EQ(read_file(game / L"data" / name), sized(patched + " " + to_utf8(name), patch_file_size));
    }
    EXPECT_EQ(read_file(game / L"levels" / L"extra" / L"one.pak"), patched + " one");
    EXPECT_EQ(read_file(game / L"new" / L"deeper" / L"deepest.txt"), patched + " deepest");
    EXPECT_EQ(read_file(game / L"readme.txt"), patched + " readme");
    EXPECT_TRUE(has_journal(game));
}

void expect_removed(const watched_run& run, const fs::path& game, const tree_snapshot& original,
                    const std::wstring& note = L"") {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, L"Sample Game patch remover");
    EXPECT_EQ(run.boxes[0].text, removed_text + note);
    EXPECT_EQ(snapshot(game), original);
    EXPECT_EQ(::GetFileAttributesW((game / L"readme.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD{FILE_ATTRIBUTE_READONLY});
}

void expect_installed_after_recovery(const watched_run& run) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, std::wstring(L"Patch installed. Have fun ;)") + undone_note);
}

TEST_F(way_back, install_then_remove_gives_back_the_game_exactly) {
    scenario& s = make(L"install_remove");
    lay_out_patch(s, game);
    fs::create_directories(game / L"empty");
    const tree_snapshot original = snapshot(game);
    expect_installed(s.run());
    expect_patched(game);
    // Installing twice builds on the first install: the originals stay those
    // of the game before it.
    expect_installed(s.run());
    expect_patched(game);
    expect_removed(s.run_remover(), game, original, two_installs_note);

    // Removing again: nothing is installed, and nothing changes.
    watched_run again = s.run_remover();
    EXPECT_EQ(again.exit_code, 6u);
    ASSERT_EQ(again.boxes.size(), 1u);
    EXPECT_EQ(again.boxes.at(0).caption, L"Sample Game patch remover");
    EXPECT_EQ(again.boxes.at(0).text,
              L"This patch is not installed in the game's folder, so there is nothing to remove.\n\nNothing was changed.");
    EXPECT_EQ(snapshot(game), original);
}

TEST_F(way_back, a_new_version_of_the_patch_over_the_old_is_removed_to_the_original) {
    scenario& s = make(L"two_versions");
    lay_out_patch(s, game, 1);
    const tree_snapshot original = snapshot(game);
    expect_installed(s.run());
    lay_out_patch(s, s.root / L"scratch", 2);  // version 2, with its originals elsewhere
    expect_installed(s.run());
    expect_patched(game, 2);
    expect_removed(s.run_remover(), game, original, two_installs_note);
}

TEST_F(way_back, the_remover_refuses_when_the_game_changed_since_the_install) {
    scenario& s = make(L"changed");
    lay_out_patch(s, game);
    expect_installed(s.run());
    write_file(game / L"data" / L"f042.bin", sized("a game update", patch_file_size));
    const tree_snapshot before = snapshot(game);
    watched_run run = s.run_remover();
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.exit_code, 3u);
    EXPECT_EQ(run.boxes[0].caption, L"Sample Game patch remover");
    const std::wstring& text = run.boxes[0].text;
    for (const std::wstring& part :
         {L"The patch was not removed: the game has changed since the patch was installed (an update, or another "
          L"mod): " + (game / L"data" / L"f042.bin").wstring() + L" is neither as the patch left it nor the original.\n",
          std::wstring(L"the game has changed since the patch was installed"),
          std::wstring(L"\n\nThe patch is still installed; nothing was changed.\n\n"),
          std::wstring(L"Verify the game's files in Steam (in the game's Properties, Installed Files, \"Verify integrity "
                       L"of game files\"), then run the remover again: it cleans up what the patch left.")}) {
        EXPECT_NE(text.find(part), std::wstring::npos) << part << "\nin:\n" << text;
    }
    EXPECT_EQ(snapshot(game), before);
}

TEST_F(way_back, originals_not_kept_cannot_be_removed) {
    scenario& s = make(L"not_kept");
    lay_out_patch(s, game);
    write_file(s.archives() / L"config.json",
               R"({"game_name":"Sample Game","process_name":"SampleGame.exe","data_directory":"d",)"
               R"("registry_key":"e2e not_kept","steam_id":"4000","keep_originals":false})");
    expect_installed_keeping_no_originals(s.run());
    EXPECT_TRUE(set_aside_files(game).empty());
    const tree_snapshot installed = snapshot(game);
    watched_run run = s.run_remover();
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.exit_code, 3u);
    for (const wchar_t* part : {L"The patch was not removed: it was installed without keeping the game's original "
                                L"files (its author chose that), so ",
                                L"\n\nThe patch is still installed; nothing was changed.\n\nVerify the game's files"}) {
        EXPECT_NE(run.boxes[0].text.find(part), std::wstring::npos) << part << "\nin:\n" << run.boxes[0].text;
    }
    EXPECT_EQ(snapshot(game), installed);
}

// A virus scanner holds an original for 300 ms just when the kept install
// deletes it (keep_originals is off): the install waits, and nothing is left
// set aside.
TEST_F(way_back, a_kept_install_waits_for_a_file_held_for_a_moment) {
    scenario& s = make(L"held_original");
    s.install_held_executables();
    lay_out_patch(s, game);
    write_file(s.archives() / L"config.json",
               R"({"game_name":"Sample Game","process_name":"SampleGame.exe","data_directory":"d",)"
               R"("registry_key":"e2e held_original","steam_id":"4000","keep_originals":false})");
    hold_point kept(L"kept");
    std::future<watched_run> running = std::async(std::launch::async, [&] { return s.run(); });
    ASSERT_TRUE(kept.wait_until_holding());
    // Kept, and about to delete the originals: a scanner takes one of them
    // and lets go of it a moment later, well within the time the run waits.
    HANDLE scanned = ::CreateFileW((game / L"data" / L"f000.bin.before-patch").c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(scanned, INVALID_HANDLE_VALUE);
    kept.let_go();
    ::Sleep(1000);
    ::CloseHandle(scanned);
    expect_installed_keeping_no_originals(running.get());
    EXPECT_TRUE(set_aside_files(game).empty());
}

TEST_F(way_back, a_journal_torn_or_empty_is_read_as_far_as_it_goes) {
    scenario& s = make(L"torn");
    lay_out_patch(s, game);
    const tree_snapshot original = snapshot(game);
    // Empty, as a power cut can leave a file just created: nothing had changed.
    write_file(game / L"patch-journal.txt", "");
    expect_installed(s.run());
    // A record torn at the end: what stands before it stands.
    std::string journal = read_file(game / L"patch-journal.txt");
    write_file(game / L"patch-journal.txt", journal + "run\tremo");
    expect_removed(s.run_remover(), game, original);
}

TEST_F(way_back, a_config_with_keep_originals_of_another_type_is_refused) {
    scenario& s = make(L"keep_type");
    lay_out_patch(s, game);
    write_file(s.archives() / L"config.json",
               R"({"game_name":"Sample Game","process_name":"SampleGame.exe","data_directory":"d",)"
               R"("registry_key":"e2e keep_type","steam_id":"4000","keep_originals":"no"})");
    const tree_snapshot before = snapshot(s.root);
    watched_run run = s.run();
    EXPECT_EQ(run.exit_code, 3u);
    ASSERT_EQ(run.boxes.size(), 1u);
    for (const wchar_t* part : {L"reading the configuration failed", L"type must be boolean, but is string"}) {
        EXPECT_NE(run.boxes[0].text.find(part), std::wstring::npos) << run.boxes[0].text;
    }
    EXPECT_EQ(snapshot(s.root), before);
}

// A second installer started while the first is held part way, its
// originals set aside: it says another run is working and changes nothing;
// the first goes on and installs.
TEST_F(way_back, two_installers_at_once_one_installs_the_other_changes_nothing) {
    scenario& s = make(L"two_at_once");
    s.install_held_executables();
    lay_out_patch(s, game);
    hold_point copying(L"set aside");
    std::future<watched_run> first = std::async(std::launch::async, [&] { return s.run(); });
    ASSERT_TRUE(copying.wait_until_holding());
    const tree_snapshot during = snapshot(s.root);
    watched_run second = s.run();
    expect_same_tree(snapshot(s.root), during);
    copying.let_go();
    expect_box(second, 3, {});
    EXPECT_EQ(second.boxes.at(0).text,
              L"Another patch run is working on this game right now, so this one changed nothing.\n\nWait until "
              L"the other run has finished and shown its message, then run the patch again if you still need to.");
    expect_installed(first.get());
    expect_patched(game);
}

struct kill_case {
    const char* name;
    // The moment and the actions of the interferer that kills the run, and
    // of one that makes its copy fail first (none: the copy would succeed).
    std::function<std::vector<std::wstring>(scenario&, const fs::path& game)> killer;
    std::function<std::vector<std::wstring>(scenario&, const fs::path& game)> failer = {};
    // Or the journal record right after which the run is held and ended.
    const wchar_t* ended_after = nullptr;
};

const kill_case kill_cases[] = {
    {"during the set-aside",
     [](scenario&, const fs::path& game) {
         // Some 30 ms: the run goes on in slices once its plan is down.
         return std::vector<std::wstring>{L"after", (game / L"patch-journal.txt").wstring(), L"planned",
                                          L"set-aside", (game / L"data").wstring(), L".before-patch",
                                          std::to_wstring(replaced_count), L"kill"};
     }},
    {"during the copy",
     [](scenario&, const fs::path& game) {
         return std::vector<std::wstring>{L"arrival", (game / L"data").wstring(), std::to_wstring(patch_file_size),
                                          std::to_wstring(replaced_count), L"kill"};
     }},
    {"after the copy, before the install is kept", {}, {}, L"copied"},
    {"once verified, before the install is kept", {}, {}, L"verified"},
    {"during a put-back",
     [](scenario&, const fs::path& game) {
         const std::wstring journal = (game / L"patch-journal.txt").wstring();
         return std::vector<std::wstring>{L"after", journal,          L"set aside",    L"line",
                                          journal,  L"putting back", L"never written", L"kill"};
     },
     [](scenario& s, const fs::path& game) {
         return std::vector<std::wstring>{L"arrival",      (game / L"data").wstring(),
                                          std::to_wstring(patch_file_size), std::to_wstring(replaced_count),
                                          L"lock-sources", (s.archives() / L"data").wstring()};
     }},
};

// Killed at each stage, then either installed again (fully patched, and a
// removal gives back the original) or removed at once (the original).
TEST_F(way_back, a_run_killed_at_any_stage_is_undone_by_the_next_run_of_either_program) {
    for (const kill_case& c : kill_cases) {
        for (bool install_next : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (install_next ? ", then installed" : ", then removed"));
            run_until_interfered([&] {
                scenario& s = make(L"killed");
                lay_out_patch(s, game);
                const tree_snapshot original = snapshot(game);
                watched_run killed;
                if (c.ended_after) {
                    s.install_held_executables();
                    hold_point moment(c.ended_after);
                    std::future<watched_run> running = std::async(std::launch::async, [&] { return s.run(); });
                    EXPECT_TRUE(moment.wait_until_holding());
                    moment.end_run();
                    killed = running.get();
                    s.install_executable();
                } else {
                    std::unique_ptr<interference> failer;
                    if (c.failer) failer = std::make_unique<interference>(c.failer(s, game));
                    interference killer(c.killer(s, game));
                    killed = s.run();
                    failer.reset();  // lets go of the sources it took
                    if (!killer.acted()) return false;
                }
                EXPECT_TRUE(killed.boxes.empty());
                EXPECT_TRUE(has_journal(game));
                if (install_next) {
                    expect_installed_after_recovery(s.run());
                    expect_patched(game);
                    expect_removed(s.run_remover(), game, original);
                } else {
                    watched_run removal = s.run_remover();
                    EXPECT_EQ(removal.exit_code, 6u);
                    EXPECT_EQ(removal.boxes.size(), 1u);
                    if (removal.boxes.empty()) return true;
                    EXPECT_EQ(removal.boxes[0].text,
                              std::wstring(L"This patch is not installed in the game's folder, so there is nothing to "
                                           L"remove.\n\nNothing else was changed.") +
                                  undone_note);
                    EXPECT_EQ(snapshot(game), original);
                }
                return true;
            });
        }
    }
}

// A recovery that cannot be finished (a scanner holds an original it must
// move back) ends with status 5 and names what is left; a later run
// finishes the job.
TEST_F(way_back, a_recovery_that_cannot_finish_says_so_and_a_later_run_finishes_it) {
    run_until_interfered([&] {
        scenario& s = make(L"recovery_held");
        lay_out_patch(s, game);
        const tree_snapshot original = snapshot(game);
        interference killer({L"arrival", (game / L"data").wstring(), std::to_wstring(patch_file_size),
                             std::to_wstring(replaced_count), L"kill"});
        watched_run killed = s.run();
        if (!killer.acted()) return false;
        const fs::path held_original = game / L"data" / L"f000.bin.before-patch";
        {
            // Held without sharing deletion, for the whole next run.
            HANDLE held = ::CreateFileW(held_original.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        0, nullptr);
            EXPECT_NE(held, INVALID_HANDLE_VALUE);
            const watched_run blocked = s.run();
            ::CloseHandle(held);
            expect_box(blocked, 5,
                       {L"An earlier run of a patch on this game had been interrupted, and what it had changed could "
                        L"not be put back completely",
                        held_original.wstring(), L"then run the patch again"});
        }
        expect_installed_after_recovery(s.run());
        expect_patched(game);
        expect_removed(s.run_remover(), game, original);
        return true;
    });
}

// A name the plan chose to set an original aside under, taken by another
// program before the rename: never written over; the run is put back.
TEST_F(way_back, an_aside_name_taken_after_the_plan_is_never_written_over) {
    scenario& s = make(L"aside_taken");
    s.install_held_executables();
    lay_out_patch(s, game);
    tree_snapshot expected = snapshot(game);
    const fs::path taken = game / L"readme.txt.before-patch";
    hold_point planned(L"planned");
    std::future<watched_run> running = std::async(std::launch::async, [&] { return s.run(); });
    ASSERT_TRUE(planned.wait_until_holding());
    write_file(taken, "made by another program");
    planned.let_go();
    expect_box(running.get(), 4,
               {L"the original of this file could not be set aside", (game / L"readme.txt").wstring(),
                L"The game folder is as it was before",
                L"were not made by the patch (or are links), so they were left as they are:\n" + taken.wstring()});
    expected[L"readme.txt.before-patch"] = "made by another program";
    EXPECT_EQ(without_journal(snapshot(game)), expected);
    EXPECT_FALSE(has_journal(game));
}

// A removal killed part way is undone by the next run: the game is installed
// again, and the next removal gives back the original.
TEST_F(way_back, a_removal_killed_part_way_is_undone_by_the_next_run) {
    run_until_interfered([&] {
        scenario& s = make(L"removal_killed");
        lay_out_patch(s, game);
        const tree_snapshot original = snapshot(game);
        expect_installed(s.run());
        // The removal's own plan is the journal's second "planned".
        interference killer({L"after", (game / L"patch-journal.txt").wstring(), L"run\tremove", L"set-aside",
                             (game / L"data").wstring(), L".while-patching", std::to_wstring(replaced_count), L"kill"},
                            L"patch_remove.exe");
        watched_run killed = s.run_remover();
        if (!killer.acted()) return false;
        EXPECT_TRUE(killed.boxes.empty());
        expect_removed(s.run_remover(), game, original, undone_note);
        return true;
    });
}

}  // namespace
