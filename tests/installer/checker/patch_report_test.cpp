#include "installer/checker/patch_report.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool has_line(const patch_report& report, report_kind kind, const std::wstring& text) {
    return std::any_of(report.lines.begin(), report.lines.end(),
                       [&](const report_line& line) { return line.kind == kind && line.text == text; });
}

patch_report_input ready_input(std::vector<std::wstring> files) {
    patch_report_input input;
    input.folder = L"C:\\Kit";
    input.config_loaded = true;
    input.config_file_name = L"config.json";
    input.game_name = L"Game";
    input.process_name = L"Game.exe";
    input.steam_id = L"4242";
    input.files = std::move(files);
    return input;
}

// The deepest game folder a patch fits: a file must fit 259 units, a folder
// the copy creates 247, each below "<game folder>\". A destination that fits
// no game folder, or that cannot even be unpacked, is one problem that names
// it, with no limit of 0 characters.
TEST(build_patch_report, works_out_how_deep_a_game_folder_may_lie) {
    struct depth_case {
        std::vector<std::wstring> files;
        report_kind kind;
        std::wstring line;
    };
    const std::wstring long_name(300, L'n');
    const std::wstring long_folder = std::wstring(250, L'f') + L"\\a";
    const std::wstring unpackable = L"x\\" + std::wstring(248, L'y');  // fits C:\G, but not archives\ below any folder
    const depth_case cases[] = {
        {{L"a.pak"},
         report_kind::note,
         L"the longest destination is a.pak (5 characters): a game folder's path may be up to 253 characters long"},
        {{L"data\\a.pak", L"readme.txt"},
         report_kind::note,
         L"the longest destination is data\\a.pak (10 characters): a game folder's path may be up to 242 characters "
         L"long"},
        {{L"x\\" + std::wstring(240, L'y')},
         report_kind::note,
         L"the longest destination is x\\" + std::wstring(240, L'y') +
             L" (242 characters): a game folder's path may be up to 16 characters long"},
        {{L"a.pak", long_name},
         report_kind::problem,
         long_name + L": this destination is 300 characters long, too long for any game folder (a file's whole path "
                     L"may be up to 259 characters); shorten the patch's folders and names"},
        // The folder the copy creates is what does not fit, not the longer file.
        {{long_folder, std::wstring(252, L'z')},
         report_kind::problem,
         long_folder + L": this destination is 252 characters long, too long for any game folder (a file's whole "
                       L"path may be up to 259 characters); shorten the patch's folders and names"},
        {{unpackable},
         report_kind::problem,
         unpackable + L": as archives\\" + unpackable +
             L" this file is too long to be unpacked into any folder (a file's whole path may be up to 259 "
             L"characters); shorten the patch's folders and names"},
    };
    for (const depth_case& c : cases) {
        SCOPED_TRACE(c.files.back().size());
        const patch_report report = build_patch_report(ready_input(c.files));
        const std::wstring text = render_patch_report(report);
        EXPECT_TRUE(has_line(report, c.kind, c.line)) << text;
        EXPECT_EQ(text.find(L" 0 characters"), std::wstring::npos) << text;
        // C:\Program Files (x86)\Steam\steamapps\common\Game is 50 units.
        EXPECT_EQ(report.ready(), c.kind == report_kind::note && c.files.back().size() < 200) << text;
        // Nothing more is said of a destination that fits no game folder.
        if (c.line.find(L"too long for any game folder") != std::wstring::npos) {
            EXPECT_EQ(report.problems, 1u) << text;
        }
    }
}

TEST(build_patch_report, counts_problems_for_the_verdict) {
    patch_report_input input = ready_input({L"a.pak"});
    EXPECT_TRUE(build_patch_report(input).ready());
    input.process_name = L"Game";
    input.notes.links = {L"linked"};
    input.notes.empty_folders = {L"empty"};  // a warning, no problem
    const patch_report report = build_patch_report(input);
    EXPECT_EQ(report.problems, 2u);
    const std::wstring text = render_patch_report(report);
    EXPECT_EQ(text.substr(text.size() - 30), L"not ready to ship: 2 problems\n");
}

// Files the patch adds, once --expect-game knew them, are one line however
// many: a 3,000-file patch gets one, not 3,000 warnings.
TEST(build_patch_report, sums_up_the_files_without_an_expectation_in_one_line) {
    std::vector<std::wstring> files{L"data\\replaced.pak"};
    for (int i = 0; i < 3000; ++i) files.push_back(L"new\\f" + std::to_wstring(i) + L".pak");
    patch_report_input input = ready_input(files);
    input.expected_places = {L"data\\replaced.pak"};
    const patch_report report = build_patch_report(input);
    EXPECT_TRUE(has_line(report, report_kind::note,
                         L"3000 files have no expectation, as a file the patch adds needs none: new\\f0.pak, "
                         L"new\\f1.pak, new\\f2.pak and 2997 more (if one of them replaces a file of the game, run "
                         L"patch_check --expect-game again)"));
    EXPECT_EQ(std::count_if(report.lines.begin(), report.lines.end(),
                            [](const report_line& line) { return line.text.find(L"expectation") != std::wstring::npos; }),
              1);
    EXPECT_TRUE(report.ready());
}

// The kit's sample left as it came is a patch for no game: each placeholder
// and the example file is a problem; one of them changed is no longer.
TEST(build_patch_report, the_kits_untouched_sample_is_not_ready) {
    patch_report_input input = ready_input({L"data\\example-patch-file.txt"});
    input.game_name = L"Your Game";
    input.process_name = L"YourGame.exe";
    input.registry_key = L"Your Game";
    input.steam_id = L"480";
    input.patch_name = L"Your Patch";
    const patch_report sample = build_patch_report(input);
    EXPECT_EQ(sample.problems, 6u);
    EXPECT_TRUE(has_line(sample, report_kind::problem,
                         L"data\\example-patch-file.txt: the kit's example file is still in the patch: delete it"));
    EXPECT_TRUE(has_line(sample, report_kind::problem,
                         L"steam_id is still the kit's example, \"480\": put the game's Steam application number there "
                         L"(480 is Spacewar, Valve's test application)"));
    input.files = {L"data\\level.pak"};
    input.game_name = L"Tides of Wavelorn";
    input.process_name = L"tides.exe";
    input.registry_key = L"Tides";
    input.steam_id = L"4242";
    input.patch_name = L"Widescreen Fix";
    EXPECT_TRUE(build_patch_report(input).ready());
}

// A patch without a name is shipped, but its author is told what that costs.
TEST(build_patch_report, reports_the_patch_name_and_warns_when_there_is_none) {
    patch_report_input input = ready_input({L"a.pak"});
    const patch_report unnamed = build_patch_report(input);
    EXPECT_TRUE(unnamed.ready());
    EXPECT_TRUE(has_line(unnamed, report_kind::warning,
                         L"patch_name is not given: the boxes cannot name the patch, and its remover takes off every "
                         L"other patch without a name on the game along with it; give it the name players know the "
                         L"patch by, such as \"Widescreen Fix\", the same for every version"));
    input.patch_name = L"Widescreen Fix";
    const patch_report named = build_patch_report(input);
    EXPECT_TRUE(has_line(named, report_kind::note,
                         L"patch_name: \"Widescreen Fix\", the name the boxes show and its remover removes the patch "
                         L"by; keep it for every version of this patch"));
    const auto warnings = [](const patch_report& report) {
        return std::count_if(report.lines.begin(), report.lines.end(),
                             [](const report_line& line) { return line.kind == report_kind::warning; });
    };
    EXPECT_EQ(warnings(named) + 1, warnings(unnamed));
}

// An expectation equal to the patch's own file would refuse every player
// with the right game.
TEST(build_patch_report, an_expectation_that_is_the_patchs_own_file_is_a_problem) {
    patch_report_input input = ready_input({L"a.pak"});
    input.expected_places = {L"a.pak"};
    input.expected_as_patched = {L"a.pak"};
    const patch_report report = build_patch_report(input);
    EXPECT_EQ(report.problems, 1u);
    EXPECT_TRUE(has_line(report, report_kind::problem,
                         L"a.pak: config.json expects the game's file to be this patch's own file (the same SHA-256), "
                         L"so the installer would refuse every game without the patch: --expect-game was likely run on "
                         L"a game that already had the patch installed"));
}

}  // namespace
