// An install, as its list of stages over one plan record: plan, check, write
// the plan down, set aside, copy, verify, keep; or, from the first change on,
// put back.
#include "installer/deploy/windows/install.hpp"

#include <unordered_map>
#include <unordered_set>

#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/version_check.hpp"
#include "installer/deploy/windows/check_system.hpp"
#include "installer/deploy/windows/drive_room.hpp"
#include "installer/deploy/live_run.hpp"
#include "installer/deploy/windows/run_clock.hpp"
#include "installer/deploy/windows/sha256_file.hpp"
#include "installer/deploy/windows/stages.hpp"
#include "installer/deploy/windows/survey_game.hpp"

namespace {

// The files of `plan` that replace a file the patch expects, by their folded
// place: what the version check reads is what the run moves aside.
std::unordered_map<std::wstring, std::size_t> expected_files_moved(const run_plan& plan,
                                                                   const std::vector<expected_file>& expects,
                                                                   const case_fold& fold) {
    std::unordered_set<std::wstring> expected;
    for (const expected_file& file : expects) expected.insert(fold(from_wtf8(file.place).value_or(std::wstring())));
    std::unordered_map<std::wstring, std::size_t> moved;
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        if (plan.files[i].aside.empty()) continue;
        std::wstring folded = fold(plan.files[i].place);
        if (expected.contains(folded)) moved.emplace(std::move(folded), i);
    }
    return moved;
}

// A copy that filled the drive is told as that: the shell's own code says
// only that it stopped.
change_failure copy_failure(const live_run& live, change_failure failure, std::uint64_t patch_needs) {
    const run_plan& plan = live.run.plan;
    switch (judge_drive_after_failure(look_at_drive(live.game_folder, plan))) {
    case drive_shortage::room:
        failure.kind = failure_kind::out_of_room;
        failure.needed = patch_needs;
        break;
    case drive_shortage::entries:
        failure.kind = failure_kind::out_of_entries;
        failure.needed = plan.files.size() + plan.folders.size();
        break;
    case drive_shortage::none:
        break;
    }
    return failure;
}

}  // namespace

change_result install_patch(const install_request& request, const journal_operations& journal, const disk_operations& disk,
                            const journal_contents& contents) {
    const std::wstring& game = request.game_folder;
    const install_record record = installed_record(contents);
    std::vector<std::wstring> places = places_to_survey(request);
    for (std::wstring& place : places_to_survey(request.expects, record)) places.push_back(std::move(place));
    const case_fold fold = windows_case_fold();
    const game_survey survey = survey_game(game, places);
    const install_plan plan = plan_install(request, record, survey, fold);
    // A patch made for another version of the game stops here; without
    // "expects" nothing is hashed.
    // A file the run moves and the version check reads is opened once, for
    // both: under Wine an open costs about as much as hashing 100 kB.
    const std::unordered_map<std::wstring, std::size_t> hashed = expected_files_moved(plan.run, request.expects, fold);
    std::vector<bool> read_too(plan.run.files.size());
    for (const auto& [place, index] : hashed) read_too[index] = true;
    std::vector<file_handle> originals = open_files_to_move(game, plan.run, plan.read_only, read_too);
    check_expectations(game, request.expects, record, survey, fold, [&](const std::wstring& place) {
        const std::wstring path = paths::child(game, place);
        const auto opened = hashed.find(fold(place));
        if (opened == hashed.end()) return sha256_of_file(path);
        return std::optional<std::string>(sha256_of_open_file(originals[opened->second].get(), path));
    });
    for (const planned_file& file : plan.run.files) check_source(file.source, file.source_stamp.size);
    check_receiving_folders(game, plan.receiving_folders);
    check_places_free(game, plan.run);
    const std::uint64_t started = run_clock_now();
    const std::uint64_t patch_needs =
        check_space(game, plan.run, journal_header().size() + plan_records(plan.run, started).size());
    // Checked: nothing has changed yet, and nothing foreseeable stands in the way.
    if (plan.run.files.empty()) return {};
    live_run live = start_run(game, journal, disk, contents, plan.run, started);
    install_steps steps;
    steps.set_aside = [&] { return set_aside(game, plan.run, originals); };
    steps.copy = [&] { return shell_copy(game, plan.run); };
    steps.verify = [&] { return verify_copy(game, plan.run); };
    steps.explain_copy_failure = [&](change_failure failure) { return copy_failure(live, std::move(failure), patch_needs); };
    return run_and_keep(live, [&] { return set_aside_copy_verify(live, steps); });
}
