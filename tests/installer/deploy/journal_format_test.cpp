/*
 * Tests the journal's text format both ways: plans and stages are written with journal_header,
 * plan_records, stage_record, written_records and putting_back_record, then read back with
 * read_journal and compared field by field. A sound journal gives back its runs with their start,
 * stage and put-back state, and sound_size marks where the last whole line ends. A journal of the
 * first version still reads, with its unrecorded stamps left unknown. A torn last line ends
 * reading without damage, while any whole line that breaks the rules marks the journal damaged.
 * Names that would split a line are refused when writing.
 */
#include "installer/deploy/journal_format.hpp"

#include <gtest/gtest.h>

namespace {

// Builds one planned file; aside and former each get a stamp of their own, so a reader that
// confused the three stamps would fail the plan equality below. For a source stamp {20, 2} with an
// aside, the aside stamp is {120, 50}.
planned_file file(file_action action, std::wstring place, std::wstring aside = {}, std::wstring former = {},
                  file_stamp stamp = {}) {
    planned_file f;
    f.action = action;
    f.place = std::move(place);
    f.aside = std::move(aside);
    f.former = std::move(former);
    f.source_stamp = stamp;
    // What waits aside and at the former, as the plan saw it.
    if (!f.aside.empty()) f.aside_stamp = file_stamp{stamp.size + 100, 50};
    // The former's stamp is 200 larger than the source in size, with time 60, so it differs from
    // both the source and the aside.
    if (!f.former.empty()) f.former_stamp = file_stamp{stamp.size + 200, 60};
    return f;
}

// An install plan that holds each install action: a plain add, a replace and an update set aside,
// an update with no aside, and a refresh with and without a former. It also holds a stamp too
// large for 32 bits or for an exact double, a name past ASCII ending in an unpaired surrogate, and
// a patch name carrying bytes past ASCII.
run_plan install_plan() {
    run_plan plan;
    plan.patch = "Widescreen Fix \xC3\xA9";
    plan.files = {
        file(file_action::add, L"levels\\deep\\one.pak", {}, {}, {10, 133'000'000'000'000'000}),
        file(file_action::replace, L"bin\\Game.DLL", L"bin\\Game.DLL.before-patch", {}, {20, 2}),
        file(file_action::update, L"readme.txt", L"readme.txt.while-patching", {}, {30, 3}),
        file(file_action::update, L"gone.txt", {}, {}, {0, 4}),
        file(file_action::refresh, L"data\\b.bin", L"data\\b.bin.before-patch-2", L"data\\b.bin.before-patch", {5, 5}),
        file(file_action::refresh, L"data\\c.bin", L"data\\c.bin.before-patch", {}, {6, 6}),
        // A name Windows allows and UTF-8 cannot say: an unpaired surrogate.
        file(file_action::add, L"\u00E9t\u00E9 \u65E5" + std::wstring(1, static_cast<wchar_t>(0xD800)), {}, {}, {1, 1}),
    };
    // Outermost folder first, then the one inside it.
    plan.folders = {L"levels", L"levels\\deep"};
    return plan;
}

// A removal plan with one file of each removal action, so each one's record is written and read
// back.
run_plan removal_plan() {
    run_plan plan;
    plan.kind = run_kind::remove;
    plan.patch = "Widescreen Fix \xC3\xA9";
    plan.files = {
        file(file_action::take_away, L"levels\\deep\\one.pak", L"levels\\deep\\one.pak.while-patching"),
        file(file_action::restore, L"bin\\Game.DLL", L"bin\\Game.DLL.while-patching", L"bin\\Game.DLL.before-patch"),
        // Steam put it back: nothing waits aside, and the original's copy goes.
        file(file_action::already_restored, L"data\\b.bin", {}, L"data\\b.bin.before-patch"),
    };
    plan.folders = {L"levels", L"levels\\deep"};
    return plan;
}

// An install that was kept and tidied up, and a removal that had restored.
std::string two_runs() {
    // The removal's last stage record is the "restored" line, which later tests cut off to leave
    // that run at set_aside.
    return journal_header() + plan_records(install_plan(), 7) + stage_record(run_kind::install, run_stage::set_aside) +
           stage_record(run_kind::install, run_stage::copied) + written_records({{L"readme.txt", {30, 99}}}) +
           stage_record(run_kind::install, run_stage::verified) + stage_record(run_kind::install, run_stage::kept) +
           stage_record(run_kind::install, run_stage::cleaned) + plan_records(removal_plan(), 8) +
           stage_record(run_kind::remove, run_stage::set_aside) + stage_record(run_kind::remove, run_stage::copied);
}

TEST(journal, reads_back_what_it_wrote) {
    const std::string text = two_runs();
    const journal_contents journal = read_journal(text);
    ASSERT_TRUE(journal.readable);
    EXPECT_FALSE(journal.damaged);
    // Nothing is torn, so the sound part is the whole text.
    EXPECT_EQ(journal.sound_size, text.size());
    ASSERT_EQ(journal.runs.size(), 2u);
    EXPECT_EQ(journal.runs[0].plan, install_plan());
    // started is the number given to plan_records, here 7.
    EXPECT_EQ(journal.runs[0].started, 7u);
    EXPECT_EQ(journal.runs[0].reached, run_stage::cleaned);
    EXPECT_EQ(journal.runs[0].written, (std::vector<written_file>{{L"readme.txt", {30, 99}}}));
    EXPECT_EQ(journal.runs[1].plan, removal_plan());
    EXPECT_EQ(journal.runs[1].started, 8u);
    EXPECT_EQ(journal.runs[1].reached, run_stage::copied);
    // No put-back record was written, so the removal is not putting back.
    EXPECT_FALSE(journal.runs[1].putting_back);
    // The second run starts where its "run" line does: a put-back cuts back to there.
    EXPECT_EQ(text.substr(journal.runs[1].begins_at, 31), "run\tremove\t8\tWidescreen Fix \xC3\xA9\n");
    // The 31 bytes on the line above are 13 for "run", "remove", "8" and their tabs, 15 for the
    // name's ASCII part, two for its last bytes and one for the line end. Here the first run
    // starts at its own run line too.
    EXPECT_EQ(text.substr(journal.runs[0].begins_at, 4), "run\t");
    // A person reads it: the removal's stages carry their own words.
    EXPECT_NE(text.find("\nrestored\n"), std::string::npos);
    // The fields after the place and aside are the source's size and time, 20 and 2, then the
    // aside's, 120 and 50, as the file helper made them.
    EXPECT_NE(text.find("\nreplace\tbin\\Game.DLL\tbin\\Game.DLL.before-patch\t20\t2\t120\t50\n"), std::string::npos);
}

// A journal written before the run's start and the aside stamps were
// recorded is read as it was: those are unknown.
TEST(journal, reads_a_journal_of_the_first_version) {
    // Version 1 run lines carry no start and no patch name, and file lines only the source stamp.
    const std::string text =
        "patch journal 1\n"
        "run\tinstall\tkeep originals\n"
        "add\tlevels\\one.pak\t10\t1\n"
        "replace\tbin\\Game.DLL\tbin\\Game.DLL.before-patch\t20\t2\n"
        "refresh\tdata\\b.bin\tdata\\b.bin.before-patch-2\tdata\\b.bin.before-patch\t5\t5\n"
        "folder\tlevels\n"
        "planned\nset aside\ncopied\nverified\nkept\ncleaned\n"
        "run\tremove\n"
        "restore\tbin\\Game.DLL\tbin\\Game.DLL.while-patching\tbin\\Game.DLL.before-patch\n"
        "planned\n";
    const journal_contents journal = read_journal(text);
    EXPECT_TRUE(journal.readable);
    EXPECT_FALSE(journal.damaged);
    ASSERT_EQ(journal.runs.size(), 2u);
    // A first-version run has no start recorded, so started reads as empty.
    EXPECT_FALSE(journal.runs[0].started);
    EXPECT_EQ(journal.runs[0].plan.files.size(), 3u);
    // The replace line gave no aside stamp, so none is invented.
    EXPECT_FALSE(journal.runs[0].plan.files[1].aside_stamp);
    EXPECT_EQ(journal.runs[0].plan.files[2].former, L"data\\b.bin.before-patch");
    EXPECT_EQ(journal.runs[1].reached, run_stage::planned);
    // The restore's former stamp is likewise unknown.
    EXPECT_FALSE(journal.runs[1].plan.files[0].former_stamp);
}

// After an update of the kit, a journal begun by version 1 goes on with runs
// of version 2: both read, each as its own line says.
TEST(journal, a_journal_of_the_first_version_goes_on_with_runs_of_the_second) {
    const std::string text = "patch journal 1\nrun\tinstall\tkeep originals\nadd\ta.txt\t1\t1\nplanned\nset aside\n"
                             "copied\nverified\nkept\ncleaned\n" +
                             plan_records(removal_plan(), 8) + stage_record(run_kind::remove, run_stage::set_aside);
    const journal_contents journal = read_journal(text);
    EXPECT_FALSE(journal.damaged);
    ASSERT_EQ(journal.runs.size(), 2u);
    EXPECT_FALSE(journal.runs[0].started);
    EXPECT_EQ(journal.runs[1].started, 8u);
    EXPECT_EQ(journal.runs[1].plan, removal_plan());
    // A journal of this version holds runs of this version only; one of
    // version 2 goes on with them too, and its own runs are of the patch
    // without a name.
    EXPECT_TRUE(read_journal(journal_header() + "run\tinstall\tkeep originals\nadd\ta.txt\t1\t1\nplanned\n").damaged);
    // This differs from the install line used further down only by lacking the tab before an empty
    // patch name, and that alone makes it damaged.
    EXPECT_TRUE(read_journal(journal_header() + "run\tinstall\tkeep originals\t5\nadd\ta.txt\t1\t1\nplanned\n").damaged);
    // Under a version 2 header, a run line with a start but no patch field is sound.
    const journal_contents second = read_journal("patch journal 2\nrun\tinstall\tkeep originals\t5\nadd\ta.txt\t1\t1\n"
                                                 "planned\nset aside\ncopied\nverified\nkept\ncleaned\n" +
                                                 plan_records(removal_plan(), 8));
    EXPECT_FALSE(second.damaged);
    ASSERT_EQ(second.runs.size(), 2u);
    // The missing patch field reads as an empty name.
    EXPECT_EQ(second.runs[0].plan.patch, "");
    EXPECT_EQ(second.runs[1].plan.patch, removal_plan().patch);
}

// A power cut tears at most the last line: reading stops there, and what
// came before stands.
TEST(journal, a_torn_last_line_ends_it_and_what_came_before_stands) {
    const std::string whole = two_runs();
    // Cutting the removal's "restored" line leaves that run at set_aside, the stage every torn
    // case expects.
    const std::string before_last = whole.substr(0, whole.size() - std::string("restored\n").size());
    struct torn_case {
        const char* name;
        std::string text;
        std::size_t runs;
        run_stage last_reached;
        bool putting_back;
    };
    const torn_case cases[] = {
        {"the last record torn", before_last + "resto", 2, run_stage::set_aside, false},
        {"the last record written but its line end not", before_last + "restored", 2, run_stage::set_aside, false},
        {"zeros where the drive lost the last write", before_last + std::string(40, '\0'), 2, run_stage::set_aside,
         false},
        {"a plan torn before it was complete", journal_header() + "run\tinstall\tkeep originals\t1\t\nadd\tlev", 1,
         run_stage::planning, false},
        {"a put-back begun", before_last + putting_back_record(), 2, run_stage::set_aside, true},
    };
    for (const torn_case& c : cases) {
        SCOPED_TRACE(c.name);
        const journal_contents journal = read_journal(c.text);
        EXPECT_TRUE(journal.readable);
        EXPECT_FALSE(journal.damaged);
        ASSERT_EQ(journal.runs.size(), c.runs);
        EXPECT_EQ(journal.runs.back().reached, c.last_reached);
        // Only the put-back case has a record that says putting back began, and the stage stays
        // where it was.
        EXPECT_EQ(journal.runs.back().putting_back, c.putting_back);
        // With two runs the first was cleaned; the lone torn plan's run is checked against its own
        // expected stage.
        EXPECT_EQ(journal.runs.front().reached, c.runs == 2 ? run_stage::cleaned : c.last_reached);
        // What follows the last whole line is cut away before anything is written after it.
        EXPECT_EQ(c.text.substr(journal.sound_size).find('\n'), std::string::npos);
    }
}

// Whole lines that no run of ours writes: the journal was edited, damaged or
// replaced by another program, and nothing may be done on its word.
TEST(journal, a_whole_line_that_breaks_its_rules_makes_it_damaged) {
    const std::string whole = two_runs();
    const std::string before_last = whole.substr(0, whole.size() - std::string("restored\n").size());
    // A sound run line with start 5 and an empty patch name, which each case then breaks with one
    // bad line.
    const std::string install = journal_header() + "run\tinstall\tkeep originals\t5\t\n";
    // Two stages, so each case's bad line is followed by whole lines and cannot pass for a torn
    // last line.
    const std::string planned = "planned\nset aside\n";
    // One element 300 characters long, then two climbs: the first only undoes that element and the
    // second leaves the game folder, so a check that gave up on long places or looked only at the
    // first climb would miss it.
    const std::string long_climb = std::string(300, 'a') + "\\" + "..\\..\\outside\\x";
    const std::pair<const char*, std::string> cases[] = {
        // Places outside the game folder, or that Windows reads as another thing.
        {"a place that climbs out", install + "add\t..\\outside\\x\t1\t1\n" + planned},
        {"a place that climbs out with '/'", install + "add\t../outside/x\t1\t1\n" + planned},
        {"a long place that climbs out", install + "add\t" + long_climb + "\t1\t1\n" + planned},
        {"a place cut by a NUL", install + "add\t..\\outside\\x" + std::string(1, '\0') + "more\t1\t1\n" + planned},
        {"an absolute place", install + "add\tC:\\Windows\\x\t1\t1\n" + planned},
        {"a rooted place", install + "add\t\\x\t1\t1\n" + planned},
        {"a device place", install + "add\t\\\\.\\C:\\x\t1\t1\n" + planned},
        {"a drive-relative place", install + "add\tC:x\t1\t1\n" + planned},
        {"a device name", install + "add\tNUL\t1\t1\n" + planned},
        {"a device name with an extension", install + "add\tdata\\CON.txt\t1\t1\n" + planned},
        {"the folder itself", install + "add\t.\t1\t1\n" + planned},
        {"an empty element", install + "add\tdata\\\\x\t1\t1\n" + planned},
        {"a stream", install + "add\tx:stream\t1\t1\n" + planned},
        {"a name ending in a dot", install + "add\tx.\t1\t1\n" + planned},
        {"a folder that climbs out", install + "folder\t..\n" + planned},
        {"a wrote line for a place outside", install + "add\ta\t1\t1\nplanned\nset aside\ncopied\nwrote\t..\\x\t1\t1\n"},
        // Aside names the installer would never choose.
        {"an aside outside", install + "replace\ta.txt\t..\\outside\\x\t1\t1\t1\t1\n" + planned},
        {"an aside in another folder", install + "replace\ta.txt\tother\\a.txt.before-patch\t1\t1\t1\t1\n" + planned},
        {"an aside of another name", install + "replace\ta.txt\tsave.sav\t1\t1\t1\t1\n" + planned},
        {"an aside with the wrong suffix", install + "update\ta.txt\ta.txt.before-patch\t1\t1\t1\t1\n" + planned},
        {"a replace without an aside", install + "replace\ta.txt\t\t1\t1\n" + planned},
        {"an aside numbered past the last attempt", install + "replace\ta.txt\ta.txt.before-patch-101\t1\t1\t1\t1\n" + planned},
        {"a former of another file", journal_header() + "run\tremove\t5\t\nrestore\ta.txt\ta.txt.while-patching\tb.txt.before-patch\t1\t1\t1\t1\n" + planned},
        // One place twice, as a place or as another's aside.
        {"a place twice", install + "replace\ta.txt\ta.txt.before-patch\t1\t1\t1\t1\nadd\ta.txt\t1\t1\n" + planned},
        {"a place twice in other capitals", install + "add\tA.TXT\t1\t1\nadd\ta.txt\t1\t1\n" + planned},
        {"a wrote line for a file not copied", install + "add\ta\t1\t1\nplanned\nset aside\ncopied\nwrote\tb\t1\t1\n"},
        // Records out of place.
        {"a damaged record with more after it", before_last + "rest\x01red\nremoved\n"},
        {"a stage out of order", before_last + "removed\n"},
        {"a stage after putting back began", before_last + putting_back_record() + "restored\n"},
        {"a new run while the last was not kept", before_last + plan_records(install_plan(), 9)},
        {"an install's record in a removal", journal_header() + "run\tremove\t5\t\nadd\ta\t1\t1\n" + planned},
        {"a run without its start", journal_header() + "run\tinstall\tkeep originals\nadd\ta\t1\t1\n" + planned},
        {"a stamp that is no number", install + "add\ta\t1\tsoon\n" + planned},
        {"a stamp missing", install + "replace\ta.txt\ta.txt.before-patch\t1\t1\n" + planned},
        {"a record before any run", journal_header() + "add\ta\t1\t1\n"},
        {"a name that is no UTF-8", install + "add\t\xff\xfe\t1\t1\n" + planned},
        // A patch's name no config.json may give.
        {"a patch name with a control character", journal_header() + "run\tinstall\tkeep originals\t5\tA\x01" "B\n" + planned},
        {"a patch name that is no UTF-8", journal_header() + "run\tremove\t5\t\xff\n" + planned},
        {"a field past the patch name", journal_header() + "run\tremove\t5\tA\tB\n" + planned},
        {"an already restored file with an aside", journal_header() + "run\tremove\t5\t\nalready restored\ta.txt\ta.txt.while-patching\ta.txt.before-patch\t1\t1\n" + planned},
    };
    // Each case is still in the known format and so stays readable; only damaged tells the caller
    // that nothing may be done on its word.
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const journal_contents journal = read_journal(text);
        EXPECT_TRUE(journal.readable);
        EXPECT_TRUE(journal.damaged);
    }
}

// The third field of each case tells whether the text is taken as this kind of journal at all.
TEST(journal, an_empty_or_unfinished_file_holds_no_run_and_another_format_is_unreadable) {
    const std::tuple<const char*, std::string, bool> cases[] = {
        {"empty", "", true},
        {"a header torn", "patch jou", true},
        {"zeros only", std::string(512, '\0'), true},
        {"the header alone", journal_header(), true},
        {"lines ending in CR LF, as an editor may save them", "patch journal 2\r\n# note\r\n", true},
        {"a later format", "patch journal 4\nrun\tinstall\tkeep originals\t1\n", false},
        {"no journal at all", "{\"game_name\": \"x\"}\n", false},
    };
    for (const auto& [name, text, readable] : cases) {
        SCOPED_TRACE(name);
        const journal_contents journal = read_journal(text);
        EXPECT_EQ(journal.readable, readable);
        // None of these is damaged, whether it is read or refused: each holds no runs at all.
        EXPECT_FALSE(journal.damaged);
        EXPECT_TRUE(journal.runs.empty());
    }
}

// With only the plan's records and no stage after them the run reads as planned, not planning as
// the torn plan above does.
TEST(journal, a_run_that_got_no_further_than_its_first_rename_reads_as_planned) {
    const journal_contents journal = read_journal(journal_header() + plan_records(install_plan(), 7));
    ASSERT_EQ(journal.runs.size(), 1u);
    EXPECT_EQ(journal.runs[0].reached, run_stage::planned);
    EXPECT_EQ(journal.runs[0].plan, install_plan());
}

// A tab divides the fields and a line end ends a record, so a place holding either one, or a patch
// name holding a tab, could never be read back as written.
TEST(journal, refuses_to_write_a_name_that_would_split_its_line) {
    run_plan plan;
    plan.files = {file(file_action::add, L"a\tb")};
    EXPECT_THROW(plan_records(plan, 0), std::invalid_argument);
    plan.files = {file(file_action::add, L"a\nb")};
    EXPECT_THROW(plan_records(plan, 0), std::invalid_argument);
    // The files are emptied so that only the patch name can make this call throw.
    plan.files = {};
    plan.patch = "Fix\tTwo";
    EXPECT_THROW(plan_records(plan, 0), std::invalid_argument);
}

}  // namespace
