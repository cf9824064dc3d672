// The way back, played on a game in memory through the real live run and
// recovery: a power cut after every single operation of an install or a
// removal (and again during the recovery that follows), a journal that
// another program damaged or edited, and files at the run's places that are
// not the run's.
#include <gtest/gtest.h>

#include <functional>

#include "installer/deploy/check_problem.hpp"
#include "tests/installer/deploy/fake_runs.hpp"

namespace {

const std::wstring archives = L"C:\\Patch\\archives";


install_request patch_request(bool keep_originals = true, std::uint64_t version = 1) {
    install_request request;
    request.game_folder = fake_game_folder;
    request.archives_folder = archives;
    request.keep_originals = keep_originals;
    for (const auto& [place, size] : std::initializer_list<std::pair<const wchar_t*, std::uint64_t>>{
             {L"bin\\game.dll", 20}, {L"data\\y.txt", 2}, {L"new\\deeper\\z.txt", 4}, {L"readme.txt", 30}}) {
        request.files.push_back({archives + L"\\" + place, place, {size + version, 100 + version}});
    }
    return request;
}

journal_contents journal_of(const fake_game& game) { return read_journal(game.journal); }

// A run, then the next run's recovery: the recovery must never raise.
void recover_and_check(fake_game& game) {
    const recovery_result recovered = fake_recover(game);
    EXPECT_TRUE(recovered.left.empty());
    EXPECT_TRUE(recovered.left.not_ours.empty());
}

struct crash_case {
    const char* name;
    std::function<void(fake_game&)> set_up;  // the game before the run, with its journal
    std::function<void(fake_game&)> run;
    bool removable = true;  // false: the originals were not kept
};

void install_patch_on(fake_game& game, bool keep = true, std::uint64_t version = 1) {
    fake_install(game, journal_of(game), patch_request(keep, version));
}

// Another patch, which shares readme.txt and the folder "new" with the first.
void install_translation_on(fake_game& game) {
    install_request request = patch_request();
    request.patch_name = "Translation";
    request.files = {{archives + L"\\readme.txt", L"readme.txt", {33, 200}},
                     {archives + L"\\new\\text.txt", L"new\\text.txt", {6, 200}}};
    fake_install(game, journal_of(game), request);
}

// Steam's verification put the game's own readme.txt back.
void verify_readme(fake_game& game) { game.verify_as_steam(L"readme.txt", original_game().contents().at(L"readme.txt")); }

// Every patch off, the last installed first, as a player would.
void remove_every_patch(fake_game& game) {
    for (install_record record = installed_record(journal_of(game)); !record.patches.empty();
         record = installed_record(journal_of(game))) {
        ASSERT_EQ(fake_remove(game, journal_of(game), record.patches.back().name).status, change_status::done);
    }
}

TEST(way_back, a_power_cut_after_any_operation_leaves_the_game_as_before_or_after_once_recovered) {
    const crash_case cases[] = {
        {"a first install", [](fake_game&) {}, [](fake_game& g) { install_patch_on(g); }},
        {"a first install that keeps no originals", [](fake_game&) {}, [](fake_game& g) { install_patch_on(g, false); }, false},
        {"a new version over the first", [](fake_game& g) { install_patch_on(g); },
         [](fake_game& g) { install_patch_on(g, true, 2); }},
        {"a removal", [](fake_game& g) { install_patch_on(g); },
         [](fake_game& g) { fake_remove(g, journal_of(g)); }},
        {"a removal of two installs", [](fake_game& g) { install_patch_on(g); install_patch_on(g, true, 2); },
         [](fake_game& g) { fake_remove(g, journal_of(g)); }},
        {"a second patch over the first", [](fake_game& g) { install_patch_on(g); },
         [](fake_game& g) { install_translation_on(g); }},
        {"a removal of the later of two patches", [](fake_game& g) { install_patch_on(g); install_translation_on(g); },
         [](fake_game& g) { fake_remove(g, journal_of(g), "Translation"); }},
        {"a removal after Steam put a file back", [](fake_game& g) { install_patch_on(g); verify_readme(g); },
         [](fake_game& g) { fake_remove(g, journal_of(g)); }},
    };
    for (const crash_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_game before = original_game();
        c.set_up(before);
        fake_game after = before;
        c.run(after);
        ASSERT_NE(after, before);
        // A removal's way back ends in the original game, so the cases chain.
        for (std::size_t operations = 0;; ++operations) {
            SCOPED_TRACE(operations);
            fake_game game = before;
            crash_point crash{operations};
            game.crash = &crash;
            c.run(game);
            game.crash = nullptr;
            const bool crashed = !crash.operations_left || *crash.operations_left == 0;
            // Then the power goes again, after any operation of the recovery.
            for (std::size_t again = 0;; ++again) {
                fake_game twice = game;
                crash_point second{again};
                twice.crash = &second;
                try {
                    fake_recover(twice);
                } catch (const simulated_crash&) {
                }
                twice.crash = nullptr;
                recover_and_check(twice);
                EXPECT_TRUE(twice == before || twice == after) << "after a second cut at " << again;
                if (*second.operations_left > 0) break;  // the recovery ran to its end
            }
            recover_and_check(game);
            EXPECT_TRUE(game == before || game == after);
            // And the player can always get the original game back: its
            // files' bytes, though Steam may have written one anew.
            if (c.removable) {
                remove_every_patch(game);
                EXPECT_EQ(game.contents(), original_game().contents());
                EXPECT_EQ(game.folders, original_game().folders);
                EXPECT_TRUE(game.journal.empty());
            }
            if (!crashed) break;
        }
    }
}

// A later install that fails is put back without taking the earlier one's
// record with it: the remover still gives the original game back.
TEST(way_back, a_later_run_put_back_keeps_the_record_of_the_earlier_install) {
    fake_game game = original_game();
    install_patch_on(game);
    const fake_game installed = game;
    const std::string journal = game.journal;
    game.busy = {ascii_fold(L"readme.txt")};  // the second run cannot set this one aside
    const change_result result = fake_install(game, journal_of(game), patch_request(true, 2));
    EXPECT_EQ(result.status, change_status::put_back);
    game.busy.clear();
    EXPECT_EQ(game, installed);
    EXPECT_EQ(game.journal, journal);
    fake_remove(game, journal_of(game));
    EXPECT_EQ(game, original_game());
}

// Whatever way the copy fails after the first change, the game is put back
// and the failure is told as what it was: a shell that reports a cancel or a
// skipped file has failed, even when it returns 0.
TEST(way_back, a_copy_that_fails_in_any_way_is_put_back_and_told_as_it_failed) {
    const std::tuple<const char*, fake_copy_report, failure_kind> cases[] = {
        {"the shell returned an error", {{0x4c7, false}, {}}, failure_kind::shell_failed},
        {"the shell returned 0 but cancelled", {{0, true}, {}}, failure_kind::shell_aborted},
        {"a file did not arrive complete", {{0, false}, {L"C:\\Games\\Sample\\readme.txt", {}}},
         failure_kind::not_arrived},
    };
    for (const auto& [name, report, kind] : cases) {
        SCOPED_TRACE(name);
        fake_game game = original_game();
        const change_result result = fake_install(game, {}, patch_request(), report);
        EXPECT_EQ(result.status, change_status::put_back);
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->kind, kind);
        EXPECT_EQ(game, original_game());
        EXPECT_TRUE(game.journal.empty());
    }
}

// What another program may leave in the journal. In every case the run
// stops before it changes anything, and the game and the journal are as
// they were.
TEST(way_back, a_damaged_journal_stops_the_run_and_nothing_is_touched) {
    const std::string install = journal_header() + "run\tinstall\tkeep originals\t5\t\n";
    const std::pair<const char*, std::string> cases[] = {
        {"an interrupted install that added a file outside",
         install + "add\t..\\outside\\x\t1\t1\nplanned\nset aside\n"},
        {"an interrupted install that replaced a file outside",
         install + "replace\t..\\outside\\x\t..\\outside\\x.before-patch\t1\t1\t1\t1\nplanned\nset aside\n"},
        {"a kept install whose update waits outside",
         install + "update\treadme.txt\t..\\readme.txt.while-patching\t1\t1\t1\t1\nplanned\nset aside\ncopied\n"
                   "verified\nkept\n"},
        {"a kept removal that takes away a device",
         journal_header() + "run\tremove\t5\t\ntake away\tNUL\tNUL.while-patching\t1\t1\nplanned\nset aside\n"
                            "restored\nremoved\n"},
        {"one place twice", install + "replace\treadme.txt\treadme.txt.before-patch\t1\t1\t30\t1\n"
                                      "add\treadme.txt\t1\t1\nplanned\nset aside\n"},
        {"an interrupted install that named the player's save as its own aside",
         install + "replace\treadme.txt\tdata\\other.txt\t1\t1\t5\t1\nplanned\nset aside\n"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        fake_game game = original_game();
        game.journal = text;
        const fake_game before = game;
        try {
            fake_recover(game);
            ADD_FAILURE() << "recovered";
        } catch (const stopped_before_change& stopped) {
            EXPECT_EQ(stopped.problem().kind, check_problem_kind::journal_damaged);
            EXPECT_EQ(stopped.problem().file, L"C:\\Games\\Sample\\patch-journal.txt");
        }
        EXPECT_EQ(game, before);
        EXPECT_EQ(game.journal, text);
    }
}

// A journal whose records are well formed, but whose files are not the
// run's: each is left where it is and named, and what is the run's is
// still put back.
TEST(way_back, recovery_leaves_and_names_what_it_cannot_show_is_its_own) {
    struct ownership_case {
        const char* name;
        std::string journal;
        std::function<void(fake_game&)> change;
        std::vector<std::wstring> not_ours;
        std::vector<std::wstring> not_restored;
    };
    const std::string install = journal_header() + "run\tinstall\tkeep originals\t5000000000000\t\n";
    const ownership_case cases[] = {
        {"the player's save, said to be added by an interrupted install",
         install + "add\tdata\\other.txt\t9\t9\nplanned\nset aside\n", [](fake_game&) {},
         {L"data\\other.txt"}, {}},
        {"an added file replaced by a link", install + "add\tdata\\y.txt\t2\t101\nplanned\nset aside\n",
         [](fake_game& g) {
             g.make_file(L"data\\y.txt", {2, 101});
             g.links.insert(ascii_fold(L"data\\y.txt"));
         },
         {L"data\\y.txt"}, {}},
        {"an original swapped while it waited aside",
         install + "replace\treadme.txt\treadme.txt.before-patch\t31\t101\t30\t1\nplanned\nset aside\n",
         [](fake_game& g) {
             g.files.erase(L"readme.txt");
             g.files[L"readme.txt.before-patch"] = {666, 6};
         },
         {}, {L"readme.txt.before-patch"}},
        {"an original that became a link while it waited aside",
         install + "replace\treadme.txt\treadme.txt.before-patch\t31\t101\t30\t1\nplanned\nset aside\n",
         [](fake_game& g) {
             g.files.erase(L"readme.txt");
             g.files[L"readme.txt.before-patch"] = {30, 1};
             g.links.insert(ascii_fold(L"readme.txt.before-patch"));
         },
         {}, {L"readme.txt.before-patch"}},
        {"an aside name another program took before the original was moved",
         install + "replace\treadme.txt\treadme.txt.before-patch\t31\t101\t30\t1\nplanned\n",
         [](fake_game& g) { g.files[L"readme.txt.before-patch"] = {7, 7}; }, {L"readme.txt.before-patch"}, {}},
        {"a created folder that became a link", install + "folder\tnew\nplanned\nset aside\n",
         [](fake_game& g) {
             g.folders.insert(L"new");
             g.links.insert(ascii_fold(L"new"));
         },
         {L"new"}, {}},
    };
    for (const ownership_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_game game = original_game();
        game.clock = 6'000'000'000'000;
        c.change(game);
        game.journal = c.journal;
        const fake_game before = game;
        const recovery_result recovered = fake_recover(game);
        std::vector<std::wstring> expected_not_ours;
        for (const std::wstring& place : c.not_ours) expected_not_ours.push_back(fake_game_folder + L"\\" + place);
        std::vector<std::wstring> expected_not_restored;
        for (const std::wstring& place : c.not_restored) {
            expected_not_restored.push_back(fake_game_folder + L"\\" + place);
        }
        EXPECT_EQ(recovered.left.not_ours, expected_not_ours);
        EXPECT_EQ(recovered.left.not_restored, expected_not_restored);
        EXPECT_EQ(game, before);  // nothing of the player's was touched
    }
}

// A copy cut short is recognised by when it was made: after the run began,
// and no larger than its source. The same file made before the run began is
// not the run's.
TEST(way_back, a_copy_cut_short_is_the_runs_by_when_it_was_made) {
    journal_run run;
    run.started = 1000 * time_rounding_ticks;
    planned_file file;
    file.place = L"a.pak";
    file.source_stamp = {100, 7};
    const std::uint64_t begun = *run.started;
    const std::tuple<const char*, disk_entry, bool> cases[] = {
        {"the whole copy, with the source's stamp", {false, false, {100, 7}, 1}, true},
        {"half written, after the run began", {false, false, {50, begun + 5}, begun + 5}, true},
        {"half written, on a drive that rounds times down", {false, false, {50, begun}, begun - 10'000'000}, true},
        {"made long before the run", {false, false, {50, 3}, 3}, false},
        {"larger than the source", {false, false, {101, begun + 5}, begun + 5}, false},
        {"a link", {false, true, {100, 7}, begun + 5}, false},
        {"a folder", {true, false, {}, begun + 5}, false},
    };
    for (const auto& [name, entry, ours] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(is_runs_copy(entry, run, file), ours);
    }
    // Put back by the run itself, which knows when it began: a copy that
    // another program changed after it arrived is still its own.
    run.started_here = true;
    EXPECT_TRUE(is_runs_copy({false, false, {101, begun + 5}, begun + 5}, run, file));
    EXPECT_FALSE(is_runs_copy({false, false, {101, 3}, 3}, run, file));
    // A journal of the first version does not say when the run began: only the whole copy is the run's.
    run.started_here = false;
    run.started.reset();
    EXPECT_FALSE(is_runs_copy({false, false, {50, begun + 5}, begun + 5}, run, file));
}

}  // namespace
