// A removal, as the install's stages run the other way over the same plan
// record: plan, check, write the plan down, set the patch's files aside,
// restore the originals, keep; or, from the first change on, put back.
#include "installer/deploy/windows/remove.hpp"

#include <map>
#include <memory>

#include "common/paths.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/install_record.hpp"
#include "installer/deploy/live_run.hpp"
#include "installer/deploy/removal_plan.hpp"
#include "installer/deploy/windows/check_system.hpp"
#include "installer/deploy/windows/held_file.hpp"
#include "installer/deploy/windows/run_clock.hpp"
#include "installer/deploy/windows/sha256_file.hpp"
#include "installer/deploy/windows/stages.hpp"
#include "installer/deploy/windows/survey_game.hpp"

namespace {

// The originals must be free to move too.
run_plan with_originals_moved(const run_plan& plan) {
    run_plan originals;
    for (const planned_file& file : plan.files) {
        if (file.action != file_action::restore) continue;
        planned_file moved;
        moved.place = file.former;
        moved.aside = file.place;
        originals.files.push_back(moved);
    }
    return originals;
}

// The patch's files, once set aside, are deleted through the handles that
// moved them: the very files, checked when they were opened, with no second
// open and check for each. Anything else goes through `disk`.
disk_operations with_set_aside_files_deleted_through(const disk_operations& disk, const run_plan& plan,
                                                     std::vector<file_handle>& handles) {
    auto by_aside = std::make_shared<std::map<std::wstring, std::size_t>>();
    for (std::size_t i = 0; i < plan.files.size(); ++i) by_aside->emplace(plan.files[i].aside, i);
    disk_operations through = disk;
    through.remove_file = [by_aside, &handles, inner = disk.remove_file](const std::wstring& place,
                                                                          const ownership& is_ours) {
        const auto held = by_aside->find(place);
        if (held != by_aside->end() && handles[held->second] && delete_held_file(handles[held->second].get())) {
            handles[held->second].reset();
            return disk_outcome::done;
        }
        return inner(place, is_ours);
    };
    return through;
}

// Whether two files of the game hold the same bytes: the rare question of
// a file Steam may have put back, so hashing both is fast enough.
bool same_bytes(const std::wstring& game_folder, const std::wstring& place, const std::wstring& other) {
    return sha256_of_own_file(paths::child(game_folder, place)) == sha256_of_own_file(paths::child(game_folder, other));
}

}  // namespace

removal_outcome remove_patch(const std::wstring& game_folder, const std::string& patch,
                             const journal_operations& journal, const disk_operations& disk,
                             const journal_contents& contents) {
    const install_record record = installed_record(contents);
    const case_fold fold = windows_case_fold();
    const run_plan plan = plan_removal(
        game_folder, record, patch, survey_game(game_folder, places_to_survey(record, patch)), fold,
        [&](const std::wstring& place, const std::wstring& other) { return same_bytes(game_folder, place, other); });
    const removal_summary summary = summarize_removal(record, plan);
    // A rename needs no more than the right to delete: read-only or not.
    std::vector<file_handle> files = open_files_to_move(game_folder, plan, std::vector<bool>(plan.files.size(), true));
    const run_plan originals = with_originals_moved(plan);
    std::vector<file_handle> kept =
        open_files_to_move(game_folder, originals, std::vector<bool>(originals.files.size(), true));
    // A folder the installs created that has become a link is never entered.
    for (const std::wstring& folder : plan.folders) {
        const std::optional<disk_entry> there = disk.look(folder);
        if (there && there->is_link) {
            throw stopped_before_change({check_problem_kind::linked_file, paths::child(game_folder, folder)});
        }
    }
    // Checked: nothing has changed yet.
    const disk_operations deleting_through_handles = with_set_aside_files_deleted_through(disk, plan, files);
    live_run live = start_run(game_folder, journal, deleting_through_handles, contents, plan, run_clock_now());
    return {run_and_keep(live, [&]() -> std::optional<change_failure> {
        if (std::optional<change_failure> failure = set_aside(game_folder, plan, files, true)) return failure;
        pass(live, run_stage::set_aside);
        // Every file the installs wrote waits under its aside name.
        if (std::optional<change_failure> failure = restore_originals(game_folder, plan, kept)) return failure;
        pass(live, run_stage::copied);
        // Every original is back under its own name.
        return std::nullopt;
    }), summary};
}
