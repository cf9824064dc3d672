/*
 * Checks the texts that the installer and remover show, comparing each builder's output with the
 * whole expected wide string. The texts fall into three groups: refusals, chosen when is_refusal
 * holds for a problem's kind; labelled failures with File and Error paragraphs; and the boxes
 * shown once files began to change. Helpers that describe a Steam file, a byte count or a path
 * fault are tested as well. Shared paragraphs such as advice_verify_game and advice_other_version
 * are spliced into the expectations, so only the text around them is pinned here.
 */
#include "installer/run/messages.hpp"

#include <gtest/gtest.h>

namespace {

// The name is inserted verbatim. An empty name leaves the leading space, braces inside the name
// are not taken as a further placeholder, and UTF-8 bytes pass through unchanged.
TEST(messages, templates_take_the_game_name_as_written) {
    EXPECT_EQ(fill_game_name(caption_template, "Sample Game"), "Sample Game patch installer");
    EXPECT_EQ(fill_game_name(caption_template, ""), " patch installer");
    EXPECT_EQ(fill_game_name(game_running_template, "A {} B"), "Please close A {} B before installing the patch.");
    EXPECT_EQ(fill_game_name(game_not_found_template, "\xC3\x86"),
              "This patch requires \xC3\x86. Please install it first.");
}

// A refusal says what was decided and why, names the file in a sentence,
// then what is true of the game now, then what to do: no "File:" or
// "Error:" labels, which are for failures.
TEST(messages, a_refusal_says_what_was_decided_what_is_true_now_and_what_to_do) {
    // The middle paragraph of each remover refusal below. Installer refusals say instead that the
    // game is unchanged and nothing was copied.
    const std::wstring refused = L"\n\nThe patch is still installed; nothing was changed.\n\n";
    // One refusal: the problem found, the program speaking (which picks "removed" or "installed"
    // in the first sentence), whether an interrupted earlier run was undone first, and the whole
    // expected text.
    struct refusal_case {
        const char* name;
        check_problem problem;
        program speaker;
        bool undone;
        std::wstring expected;
    };
    // Positional problems give kind, file, patch name, a path_fault and several zeros, then a
    // count of differing files and a flag for a missing file. A count of 3 gives "(3 files differ
    // in all)", while 1 with the flag says the file is not in the game folder. With undone true,
    // the middle paragraph shrinks to "Nothing was copied." and the recovery note ends the text. A
    // later_patch without a name reads "the patch without a name", and added=true swaps the verify
    // advice for moving the file out.
    const refusal_case cases[] = {
        {"the game changed since the install", {check_problem_kind::game_changed, L"C:\\G\\a.pak"}, program::remover,
         false,
         L"The patch was not removed: the game has changed since the patch was installed (an update, or another mod): "
         L"C:\\G\\a.pak is neither as the patch left it nor the original." +
             refused +
             L"Verify the game's files in Steam (in the game's Properties, Installed Files, \"Verify integrity of game "
             L"files\"), then run the remover again: it cleans up what the patch left. If the game was updated since "
             L"the patch was installed, so that the file stays changed, install the patch again (it takes the updated "
             L"file as the original), then remove it."},
        // Verifying would not put back a file the game never had: no advice that goes round in a circle.
        {"a file the patch added changed since", {.kind = check_problem_kind::game_changed, .file = L"C:\\G\\new.txt", .added = true},
         program::remover, false,
         L"The patch was not removed: C:\\G\\new.txt, which the patch added, has changed since it was installed, so it "
         L"is not the patch's file any more." +
             refused + L"If you want to keep that file, move it out of the game folder; then run the remover again."},
        {"a later patch over this one's file",
         {.kind = check_problem_kind::later_patch, .file = L"C:\\G\\a.pak", .patch = "Translation \xC3\xA9"},
         program::remover, false,
         L"The patch was not removed: C:\\G\\a.pak was written again by the patch \"Translation \u00e9\", which was "
         L"installed after this patch." +
             refused +
             L"Remove the patch \"Translation \u00e9\" first with its own remover (patches that share files come off in "
             L"the reverse order they were installed), then run this one again."},
        {"a later patch without a name, to the installer",
         {.kind = check_problem_kind::later_patch, .file = L"C:\\G\\a.pak"}, program::installer, false,
         L"The patch was not installed: C:\\G\\a.pak was written again by the patch without a name, which was "
         L"installed after this patch.\n\nThe game is unchanged; nothing was copied.\n\nRemove the patch without a name "
         L"first with its own remover (patches that share files come off in the reverse order they were installed), then run "
         L"this one again."},
        {"the originals were not kept", {check_problem_kind::originals_discarded, L"C:\\G\\a.pak"}, program::remover,
         false,
         L"The patch was not removed: it was installed without keeping the game's original files (its author chose "
         L"that), so C:\\G\\a.pak and the other files it replaced cannot be given back." +
             refused + advice_verify_game},
        {"another version, several files",
         {check_problem_kind::other_version, L"C:\\G\\a.pak", {}, path_fault::none, 0, 0, {}, 0, 0, 3},
         program::installer, false,
         L"The patch was not installed: it was made for another version of the game: C:\\G\\a.pak is not the file it "
         L"expects (3 files differ in all).\n\nThe game is unchanged; nothing was copied.\n\n" +
             std::wstring(advice_other_version)},
        {"another version, a file missing, after an earlier run was undone",
         {check_problem_kind::other_version, L"C:\\G\\a.pak", {}, path_fault::none, 0, 0, {}, 0, 0, 1, true},
         program::installer, true,
         L"The patch was not installed: it was made for another version of the game: C:\\G\\a.pak, which it replaces, "
         L"is not in the game folder.\n\nNothing was copied.\n\n" +
             std::wstring(advice_other_version) +
             L"\n\nAn earlier run of a patch on this game had been interrupted; what it had changed was undone first."},
        {"a damaged journal, to the remover",
         {check_problem_kind::journal_damaged, L"C:\\G\\patch-journal.txt"}, program::remover, false,
         L"The patch was not removed: the patch's journal C:\\G\\patch-journal.txt was damaged or changed by another "
         L"program, so what it says cannot be trusted." +
             refused + advice_damaged_journal},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        // is_refusal is decided from the kind alone; the text is then compared whole.
        EXPECT_TRUE(is_refusal(c.problem.kind));
        EXPECT_EQ(refusal_text(c.problem, c.speaker, c.undone), c.expected);
    }
    // Failures keep their labelled form.
    EXPECT_FALSE(is_refusal(check_problem_kind::in_use));
    EXPECT_FALSE(is_refusal(check_problem_kind::another_run));
}

// A Steam file that does not read: what is wrong with it in a sentence, the
// reader's words kept as the detail.
TEST(messages, a_steam_file_error_says_what_is_wrong_with_the_file) {
    // The description is chosen by file name, with either separator: libraryfolders.vdf is a
    // library list, an appmanifest_ file with .acf is a game manifest, and any other file gets the
    // general sentence. The reader's own words follow in parentheses.
    EXPECT_EQ(steam_file_error(L"C:\\Steam\\steamapps\\libraryfolders.vdf", L"bad variant access"),
              L"this file is not a list of Steam libraries in the form Steam writes it (bad variant access)");
    EXPECT_EQ(steam_file_error(L"D:/Lib/steamapps/appmanifest_4000.acf", L"invalid map<K, T> key"),
              L"this file is not a game manifest in the form Steam writes it (invalid map<K, T> key)");
    EXPECT_EQ(steam_file_error(L"C:\\Steam\\other.vdf", L"premature end of file"),
              L"this file is not in the form Steam writes it (premature end of file)");
}

// An empty file drops the File paragraph, and empty advice drops the closing one. Forward slashes
// in the file become backslashes, while the error text keeps its slash.
TEST(messages, run_failure_names_step_file_and_error_then_advises) {
    EXPECT_EQ(run_failure_text(L"reading the configuration", L"C:\\a\\config.json", L"boom", L"Do this."),
              L"The patch could not be installed: reading the configuration failed.\n\n"
              L"File: C:\\a\\config.json\n\nError: boom\n\nNothing was copied; the game is unchanged.\n\nDo this.");
    EXPECT_EQ(run_failure_text(L"checking", L"", L"boom", L""),
              L"The patch could not be installed: checking failed.\n\nError: boom\n\n"
              L"Nothing was copied; the game is unchanged.");
    // A path as the registry gave it, with both separators, is shown with one.
    EXPECT_EQ(run_failure_text(L"searching", L"c:/program files (x86)/steam\\steamapps\\libraryfolders.vdf",
                               L"a/b", L""),
              L"The patch could not be installed: searching failed.\n\nFile: c:\\program files "
              L"(x86)\\steam\\steamapps\\libraryfolders.vdf\n\nError: a/b\n\nNothing was copied; the game is "
              L"unchanged.");
}

// Gives stem1 to stemN, used to test lists at, below and above the five-path cut. A count below 1
// gives an empty list.
std::vector<std::wstring> numbered(const std::wstring& stem, int count) {
    std::vector<std::wstring> paths;
    for (int i = 1; i <= count; ++i) paths.push_back(stem + std::to_wstring(i));
    return paths;
}

// Builds a removal_summary from the patch name, the installs taken back, the files replaced, how
// many of those were already restored, and the patches still installed (moved in). As traced
// below, 2 installs without a name are counted as one patch, and restored equal to replaced gives
// the "already been restored" wording instead of the usual one.
removal_summary summary_of(const std::string& name, std::size_t installs, std::size_t replaced,
                           std::size_t already_restored, std::vector<patch_mention> others = {}) {
    removal_summary summary;
    summary.patch = name;
    summary.installs = installs;
    summary.replaced = replaced;
    summary.already_restored = already_restored;
    summary.still_installed = std::move(others);
    return summary;
}

// The parts of the boxes after the first change that only some outcomes
// have: the file named, what a success could not delete, what waits aside
// (originals apart from files of the patch), and lists cut after five paths.
TEST(messages, boxes_after_the_first_change_name_the_file_and_list_what_is_left) {
    // A change_failure gives the kind, the file, a Windows code and a detail text, then a number
    // that some kinds print: bytes needed for out_of_room, entries made for out_of_entries. A code
    // shown alone prints as eight hex digits, so 0x4c7 becomes 0x000004c7.
    const change_failure shell_failed{failure_kind::shell_failed, L"", 0x4c7, L""};
    const change_failure set_aside_failed{failure_kind::set_aside_failed, L"C:\\G\\a.dll", 0, L"Access denied"};
    const change_failure unverified{failure_kind::not_arrived, L"C:\\G\\b.pak", 0, L""};

    // Closing paragraphs for an install that failed and was fully undone, and for one whose folder
    // could not be put back.
    const std::wstring put_back_tail =
        L"\n\nThe game folder is as it was before: what the patch had copied was removed, and every file it replaced "
        L"was put back.\n\nRun the patch again once the cause is removed: make sure the game's drive has room and that "
        L"no other program uses the game's files.";
    const std::wstring not_put_back_tail =
        L"\n\nClose every program that may use the game's files, then run the patch again: it first puts back what "
        L"is left, as it was before.";
    struct text_case {
        const char* name;
        std::wstring text;
        std::wstring expected;
    };
    // List arguments are positional. First come the kept files, whose .before-patch and
    // .while-patching names go to separate paragraphs; then paths that could not be removed; then
    // paths left because the patch did not make them; then whether the journal could not be
    // updated. Lists stop after five: seven give five lines and "and 2 more", six give "and 1
    // more", and exactly five print in full. The size rounds up: 1288 × 1024 bytes is about 1.258
    // MB, shown as 1.3 MB.
    const text_case cases[] = {
        {"installed, nothing left", installed_text({}), L"Patch installed. Have fun ;)"},
        {"installed, keeping no originals", installed_text({}, false),
         L"Patch installed. Have fun ;)\n\nThis patch cannot be removed later: its author chose not to keep the game's "
         L"files it replaced, so there is nothing to put back. To undo it, verify the game's files in Steam."},
        {"installed, files left", installed_text({{}, numbered(L"C:\\G\\o", 2)}),
         L"Patch installed. Have fun ;)\n\nThese files, which the patch no longer needs, could not be removed; you "
         L"may delete them:\nC:\\G\\o1\nC:\\G\\o2"},
        {"installed, more than five left", installed_text({{}, numbered(L"o", 7)}),
         L"Patch installed. Have fun ;)\n\nThese files, which the patch no longer needs, could not be removed; you "
         L"may delete them:\no1\no2\no3\no4\no5\nand 2 more"},
        {"put back, no file", copy_put_back_text(shell_failed),
         L"The patch could not be installed, because the copy failed: Windows reported error 0x000004c7." +
             put_back_tail},
        {"put back, the drive full", copy_put_back_text({failure_kind::out_of_room, L"", 0x4c7, L"", 1288 * 1024}),
         L"The patch could not be installed, because the copy failed: the game's drive ran out of room (the patch "
         L"needs 1.3 MB there)." +
             put_back_tail},
        {"put back, the drive out of entries", copy_put_back_text({failure_kind::out_of_entries, L"", 0x4c7, L"", 5}),
         L"The patch could not be installed, because the copy failed: the game's drive ran out of room for new files "
         L"and folders, though it may have free space (the patch makes 5 of them there)." +
             put_back_tail},
        {"put back, the file that could not be set aside", copy_put_back_text(set_aside_failed),
         L"The patch could not be installed, because the copy failed: the original of this file could not be set "
         L"aside: Access denied.\n\nFile: C:\\G\\a.dll" +
             put_back_tail},
        {"put back, a file named with both separators",
         copy_put_back_text({failure_kind::not_arrived, L"D:/Games/Sample Game\\b.pak"}),
         L"The patch could not be installed, because the copy failed: a file did not arrive complete.\n\nFile: "
         L"D:\\Games\\Sample Game\\b.pak" +
             put_back_tail},
        {"put back, the file that did not arrive", copy_put_back_text(unverified),
         L"The patch could not be installed, because the copy failed: a file did not arrive complete.\n\nFile: "
         L"C:\\G\\b.pak" +
             put_back_tail},
        {"not put back, originals cut after five, a file of the patch aside, one not removed",
         copy_not_put_back_text(unverified,
                                {{L"a1.before-patch", L"a2.before-patch", L"a3.before-patch", L"a4.before-patch",
                                  L"a5.before-patch", L"a6.before-patch", L"u.while-patching"},
                                 {L"n1"}}),
         L"The patch could not be installed, because the copy failed: a file did not arrive complete.\n\nFile: "
         L"C:\\G\\b.pak\n\nThe game folder could not be put back as it was.\n\nYour original files are safe beside the "
         L"game's files, with \".before-patch\" added to their names:\na1.before-patch\na2.before-patch\na3.before-patch"
         L"\na4.before-patch\na5.before-patch\nand 1 more\n\nThese files of the patch wait beside their places, with "
         L"\".while-patching\" added to their names:\nu.while-patching\n\nThese files or folders of the patch could not "
         L"be removed:\nn1" +
             not_put_back_tail},
        {"not put back, only new files", copy_not_put_back_text(shell_failed, {{}, numbered(L"n", 5)}),
         L"The patch could not be installed, because the copy failed: Windows reported error 0x000004c7.\n\nThe game "
         L"folder could not be put back as it was.\n\nThese files or folders of the patch could not be "
         L"removed:\nn1\nn2\nn3\nn4\nn5" +
             not_put_back_tail},
        {"removal put back", removal_put_back_text(set_aside_failed),
         L"The patch could not be removed: the original of this file could not be set aside: Access denied.\n\nFile: "
         L"C:\\G\\a.dll\n\nThe game folder is as it was before: the patch is still installed.\n\nRun the remover again "
         L"once the cause is removed: make sure that no other program uses the game's files."},
        {"put back, a file at its place that was not the patch's",
         copy_put_back_text(shell_failed, {{}, {}, {L"C:\\G\\save.sav"}}),
         L"The patch could not be installed, because the copy failed: Windows reported error 0x000004c7.\n\nThese "
         L"files or folders were not made by the patch (or are links), so they were left as they are:\nC:\\G\\save.sav" +
             put_back_tail},
        {"not put back, the journal kept", copy_not_put_back_text(shell_failed, {{L"a.before-patch"}, {}, {}, true}),
         L"The patch could not be installed, because the copy failed: Windows reported error 0x000004c7.\n\nThe game "
         L"folder could not be put back as it was.\n\nYour original files are safe beside the game's files, with "
         L"\".before-patch\" added to their names:\na.before-patch\n\nThe patch's journal, \"patch-journal.txt\" in "
         L"the game folder, could not be updated." +
             not_put_back_tail},
        {"removed, a folder that became a link left", removed_text({{}, {}, {L"C:\\G\\created"}}),
         L"Patch removed: the game's files are as they were before the patch was installed.\n\nThese files or folders "
         L"were not made by the patch (or are links), so they were left as they are:\nC:\\G\\created"},
        {"installed, a patch with a name", installed_text({}, true, "Widescreen Fix"),
         L"Patch \"Widescreen Fix\" installed. Have fun ;)"},
        {"removed, a patch with a name while another stays",
         removed_text({}, summary_of("Widescreen Fix", 1, 2, 0, {{"Translation", 134416799400000000}, {""}})),
         L"Patch \"Widescreen Fix\" removed: the files it had changed are as they were before it was installed.\n\n"
         L"These patches stay installed: \"Translation\" (installed on 2026-12-13); a patch without a name."},
        {"removed, every replaced file restored by Steam already", removed_text({}, summary_of("Widescreen Fix", 1, 2, 2)),
         L"Patch \"Widescreen Fix\" removed: the game's files had already been restored (by Steam's \"Verify integrity "
         L"of game files\", for example), so the copies of the originals that the patch had kept were cleaned up. The "
         L"game's files are as they were before the patch was installed."},
        {"removed, some files restored already", removed_text({}, summary_of("", 1, 3, 1)),
         L"Patch removed: the game's files are as they were before the patch was installed.\n\n1 of its files had "
         L"already been restored (by Steam, for example); the copies of their originals that the patch had kept were "
         L"cleaned up."},
        {"removed, patches without a name installed twice", removed_text({}, summary_of("", 2, 1, 0)),
         L"Patch removed: the game's files are as they were before the patch was installed.\n\nPatches without a name "
         L"count as one patch: this took back all 2 installs of such patches on this game."},
        {"nothing of this patch to remove, others installed", not_installed_text(false, {{"Translation", 133536384000000000}}),
         L"This patch is not installed in the game's folder, so there is nothing to remove. Other patches are "
         L"installed, and stay so: \"Translation\" (installed on 2024-02-29); each is removed by its own remover.\n\n"
         L"Nothing was changed."},
        {"nothing to remove", not_installed_text(),
         L"This patch is not installed in the game's folder, so there is nothing to remove.\n\nNothing was changed."},
        // An interrupted run was undone first: something was changed after all.
        {"nothing to remove after a recovery", not_installed_text(true),
         L"This patch is not installed in the game's folder, so there is nothing to remove.\n\nNothing else was "
         L"changed."},
        {"a recovery before the run", with_recovery_note(installed_text({})),
         L"Patch installed. Have fun ;)\n\nAn earlier run of a patch on this game had been interrupted; what it had "
         L"changed was undone first."},
    };
    for (const text_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// Units step by 1024, with one decimal, up to TB, and counts below 1024 stay whole bytes.
// rounding::up takes the next tenth and down the tenth below. For example, 1025 bytes is about
// 1.001 KB, giving 1.1 KB up and 1.0 KB down, and one byte short of 10 MB gives 9.9 MB. Above TB,
// the number simply grows (5000.0 TB).
TEST(describe_bytes, rounds_needed_up_and_free_down) {
    const std::tuple<std::uint64_t, rounding, const wchar_t*> cases[] = {
        {0, rounding::up, L"0 bytes"},
        {1023, rounding::down, L"1023 bytes"},
        {1024, rounding::up, L"1.0 KB"},
        {1025, rounding::up, L"1.1 KB"},
        {1025, rounding::down, L"1.0 KB"},
        {10 * 1024 * 1024, rounding::up, L"10.0 MB"},
        {10 * 1024 * 1024 + 1, rounding::up, L"10.1 MB"},
        {10 * 1024 * 1024 - 1, rounding::down, L"9.9 MB"},
        {std::uint64_t{3} << 40, rounding::down, L"3.0 TB"},
        {std::uint64_t{5000} << 40, rounding::down, L"5000.0 TB"},
    };
    for (const auto& [bytes, direction, text] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(describe_bytes(bytes, direction), text);
    }
}

// Both numbers are printed as passed, the path's length first and then the limit.
TEST(describe_path_fault, gives_the_numbers_of_a_path_too_long) {
    EXPECT_EQ(describe_path_fault(path_fault::too_long, 271, 259),
              L"is too long for the Windows copy: 271 characters, where 259 is the most");
}

}  // namespace
