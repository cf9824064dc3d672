// Several patches on one game, each removed on its own, and a game whose
// files Steam put back: played on a game in memory through the real plans,
// live runs and journal.
#include <gtest/gtest.h>

#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/removal_summary.hpp"
#include "tests/installer/deploy/fake_runs.hpp"

namespace {

const std::wstring archives = L"C:\\Patch\\archives";

struct patch_file_spec {
    const wchar_t* place;
    std::uint64_t size;
};

install_request request_of(const std::string& name, std::initializer_list<patch_file_spec> files,
                           std::uint64_t version = 1) {
    install_request request;
    request.game_folder = fake_game_folder;
    request.archives_folder = archives;
    request.patch_name = name;
    for (const patch_file_spec& file : files) {
        request.files.push_back({archives + L"\\" + file.place, file.place, {file.size, 1000 * version + file.size}});
    }
    return request;
}

// The game: two files a patch may replace, one it leaves, and a folder.
fake_game game_before() { return original_game(); }

// "Widescreen Fix": replaces two files, adds one in a folder of its own.
install_request fix(std::uint64_t version = 1) {
    return request_of("Widescreen Fix", {{L"bin\\game.dll", 21}, {L"readme.txt", 31}, {L"new\\fix.txt", 4}}, version);
}
// "Translation" sharing a file with it (readme.txt) and its folder.
install_request overlapping() {
    return request_of("Translation", {{L"readme.txt", 32}, {L"new\\text.txt", 6}, {L"data\\text.pak", 7}});
}
// "Translation" touching nothing of the fix's.
install_request disjoint() { return request_of("Translation", {{L"data\\other.txt", 8}, {L"lang\\text.pak", 9}}); }

journal_contents journal_of(const fake_game& game) { return read_journal(game.journal); }

void install(fake_game& game, const install_request& request) {
    ASSERT_EQ(fake_install(game, journal_of(game), request).status, change_status::done);
}

// What a player finds: each file's bytes, and the folders.
struct seen_game {
    std::map<std::wstring, std::pair<std::uint64_t, std::uint64_t>> files;
    std::set<std::wstring> folders;
    friend bool operator==(const seen_game&, const seen_game&) = default;
};
seen_game seen(const fake_game& game) { return {game.contents(), game.folders}; }

// What the game would be with only `request` installed.
seen_game with_only(const install_request& request) {
    fake_game game = game_before();
    install(game, request);
    return seen(game);
}

std::optional<check_problem> refusal_of(fake_game& game, const std::string& patch) {
    try {
        fake_remove(game, journal_of(game), patch);
    } catch (const stopped_before_change& stopped) {
        return stopped.problem();
    }
    return std::nullopt;
}

TEST(stacking, each_patch_comes_off_alone_and_a_later_one_over_a_shared_file_first) {
    struct order_case {
        const char* name;
        install_request second;
        const char* removed_first;
        bool refused;  // the first removal stops: the later patch lies over a shared file
    };
    const order_case cases[] = {
        {"disjoint, the earlier first", disjoint(), "Widescreen Fix", false},
        {"disjoint, the later first", disjoint(), "Translation", false},
        {"overlapping, the earlier first", overlapping(), "Widescreen Fix", true},
        {"overlapping, the later first", overlapping(), "Translation", false},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_game game = game_before();
        install(game, fix());
        install(game, c.second);
        const install_record both = installed_record(journal_of(game));
        ASSERT_EQ(both.patches.size(), 2u);
        if (c.refused) {
            const fake_game untouched = game;
            const std::optional<check_problem> refusal = refusal_of(game, c.removed_first);
            ASSERT_TRUE(refusal);
            EXPECT_EQ(refusal->kind, check_problem_kind::later_patch);
            EXPECT_EQ(refusal->patch, "Translation");
            EXPECT_EQ(refusal->file, fake_game_folder + L"\\readme.txt");
            EXPECT_EQ(game, untouched);
            EXPECT_EQ(game.journal, untouched.journal);
            // Then the right order: the later patch, and the earlier one is as it was alone.
            ASSERT_EQ(fake_remove(game, journal_of(game), "Translation").status, change_status::done);
            EXPECT_EQ(seen(game), with_only(fix()));
            ASSERT_EQ(fake_remove(game, journal_of(game), "Widescreen Fix").status, change_status::done);
        } else {
            const std::string first = c.removed_first;
            const std::string second = first == "Translation" ? "Widescreen Fix" : "Translation";
            const install_request& staying = first == "Translation" ? fix() : c.second;
            ASSERT_EQ(fake_remove(game, journal_of(game), first).status, change_status::done);
            EXPECT_EQ(seen(game), with_only(staying));
            // The other patch's record is as it was.
            const install_record left = installed_record(journal_of(game));
            ASSERT_EQ(left.patches.size(), 1u);
            EXPECT_EQ(left.patches[0].name, second);
            for (const recorded_file& file : left.files) EXPECT_EQ(file.patch, second);
            ASSERT_EQ(fake_remove(game, journal_of(game), second).status, change_status::done);
        }
        EXPECT_EQ(seen(game), seen(game_before()));
        EXPECT_TRUE(game.journal.empty());
    }
}

// The folder the first patch made, which the second put a file in, goes
// with the last file in it, whichever patch goes last.
TEST(stacking, a_shared_folder_goes_with_the_last_patch_that_has_a_file_in_it) {
    fake_game game = game_before();
    install(game, fix());
    install(game, request_of("Extra", {{L"new\\extra.txt", 3}}));
    ASSERT_EQ(fake_remove(game, journal_of(game), "Widescreen Fix").status, change_status::done);
    EXPECT_TRUE(game.folder_exists(L"new"));
    EXPECT_EQ(installed_record(journal_of(game)).patch("Extra")->folders, std::vector<std::wstring>{L"new"});
    ASSERT_EQ(fake_remove(game, journal_of(game), "Extra").status, change_status::done);
    EXPECT_EQ(seen(game), seen(game_before()));
}

TEST(stacking, the_same_patch_again_updates_its_own_record) {
    struct again_case {
        const char* name;
        install_request first;
        install_request second;
        std::size_t installs;
    };
    const again_case cases[] = {
        {"the same patch twice", fix(), fix(), 2},
        {"a new version with the same name and other files", fix(),
         request_of("Widescreen Fix", {{L"readme.txt", 33}, {L"data\\other.txt", 6}, {L"new\\deeper\\v2.txt", 2}}, 2),
         2},
        // Patches without a name count as one.
        {"two patches without a name", request_of("", {{L"readme.txt", 31}}), request_of("", {{L"bin\\game.dll", 22}}),
         2},
    };
    for (const again_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_game game = game_before();
        install(game, c.first);
        install(game, c.second);
        const install_record record = installed_record(journal_of(game));
        ASSERT_EQ(record.patches.size(), 1u);
        EXPECT_EQ(record.patches[0].installs, c.installs);
        const run_plan removal = fake_removal_plan(game, record, c.first.patch_name);
        EXPECT_EQ(summarize_removal(record, removal).installs, c.installs);
        ASSERT_EQ(fake_remove(game, journal_of(game), c.first.patch_name).status, change_status::done);
        EXPECT_EQ(seen(game), seen(game_before()));
        EXPECT_TRUE(game.journal.empty());
    }
}

// A patch installs again only over its own files: where a later patch lies
// over one of them, that one must come off first.
TEST(stacking, an_earlier_patch_is_not_installed_again_under_a_later_one) {
    fake_game game = game_before();
    install(game, fix());
    install(game, overlapping());
    const fake_game both = game;
    try {
        fake_install(game, journal_of(game), fix(2));
        ADD_FAILURE() << "installed";
    } catch (const stopped_before_change& stopped) {
        EXPECT_EQ(stopped.problem().kind, check_problem_kind::later_patch);
        EXPECT_EQ(stopped.problem().patch, "Translation");
    }
    EXPECT_EQ(game, both);
    EXPECT_EQ(game.journal, both.journal);
}

// A journal begun before patches had names: its runs are the patch without
// a name, and a named patch installed after it comes off alone.
TEST(stacking, the_runs_of_a_journal_of_the_first_version_are_the_patch_without_a_name) {
    fake_game game = game_before();
    game.files.erase(L"readme.txt");
    game.add_file(L"readme.txt", {31, 101});
    game.add_file(L"readme.txt.before-patch", {30, 1});
    game.journal =
        "patch journal 1\nrun\tinstall\tkeep originals\nreplace\treadme.txt\treadme.txt.before-patch\t31\t101\nplanned\n"
        "set aside\ncopied\nverified\nkept\ncleaned\n";
    const seen_game first_version = seen(game);
    install(game, request_of("Translation", {{L"data\\other.txt", 8}}));
    const install_record record = installed_record(journal_of(game));
    ASSERT_EQ(record.patches.size(), 2u);
    EXPECT_EQ(record.patches[0].name, "");
    ASSERT_EQ(fake_remove(game, journal_of(game), "Translation").status, change_status::done);
    EXPECT_EQ(seen(game), first_version);
    EXPECT_EQ(game.journal.rfind("patch journal 1\n", 0), 0u);  // a journal goes on under its own header
    ASSERT_EQ(fake_remove(game, journal_of(game), "").status, change_status::done);
    EXPECT_EQ(seen(game), seen(game_before()));
    EXPECT_TRUE(game.journal.empty());
}

TEST(stacking, a_file_steam_put_back_is_restored_already_and_only_its_kept_copy_goes) {
    const auto original = [](const wchar_t* place) { return game_before().contents().at(place); };
    struct restored_case {
        const char* name;
        std::vector<const wchar_t*> verified;  // the places Steam put back
        std::size_t already_restored;
    };
    const restored_case cases[] = {
        {"wholly", {L"bin\\Game.DLL", L"readme.txt"}, 2},
        {"partly", {L"readme.txt"}, 1},
    };
    for (const restored_case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_game game = game_before();
        install(game, fix());
        for (const wchar_t* place : c.verified) game.verify_as_steam(place, original(place));
        const install_record record = installed_record(journal_of(game));
        const run_plan removal = fake_removal_plan(game, record, "Widescreen Fix");
        const removal_summary summary = summarize_removal(record, removal);
        EXPECT_EQ(summary.already_restored, c.already_restored);
        EXPECT_EQ(summary.replaced, 2u);
        for (const planned_file& file : removal.files) {
            if (file.action != file_action::already_restored) continue;
            EXPECT_TRUE(file.aside.empty());  // nothing is renamed over it
        }
        ASSERT_EQ(fake_remove(game, journal_of(game), "Widescreen Fix").status, change_status::done);
        EXPECT_EQ(seen(game), seen(game_before()));
        EXPECT_TRUE(game.journal.empty());
    }
}

// A game update wrote new contents: neither the patch's file nor the
// original. The removal stops; once Steam has put the original back, it
// cleans up.
TEST(stacking, a_file_that_is_neither_stops_the_removal_until_steam_puts_the_original_back) {
    fake_game game = game_before();
    install(game, fix());
    game.verify_as_steam(L"readme.txt", {30, 777});  // an update: same size, other bytes
    const fake_game updated = game;
    const std::optional<check_problem> refusal = refusal_of(game, "Widescreen Fix");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, check_problem_kind::game_changed);
    EXPECT_EQ(refusal->file, fake_game_folder + L"\\readme.txt");
    EXPECT_FALSE(refusal->added);
    EXPECT_EQ(game, updated);
    game.verify_as_steam(L"readme.txt", game_before().contents().at(L"readme.txt"));
    ASSERT_EQ(fake_remove(game, journal_of(game), "Widescreen Fix").status, change_status::done);
    EXPECT_EQ(seen(game), seen(game_before()));

    // A file the patch added that changed is no longer the patch's: the
    // advice moves it away, and then the removal goes on without it.
    game = game_before();
    install(game, fix());
    game.make_file(L"new\\fix.txt", {99, 9});
    const std::optional<check_problem> added = refusal_of(game, "Widescreen Fix");
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->added);
    game.files.erase(L"new\\fix.txt");
    ASSERT_EQ(fake_remove(game, journal_of(game), "Widescreen Fix").status, change_status::done);
    EXPECT_EQ(seen(game), seen(game_before()));
}

}  // namespace
