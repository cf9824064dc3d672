/*
 * Plans the removal of one patch from the install record and a survey of the game folder. It first
 * refuses the whole removal if another patch lies on top of any of this patch's files or an
 * original was discarded. Then it checks each file against the stamps the record kept, choosing
 * take_away, restore or already_restored, and names each aside against the names the survey found.
 * The folders come from the patch's own entry in the record.
 */
#include "installer/deploy/removal_plan.hpp"

#include <set>

#include "common/paths.hpp"
#include "installer/deploy/aside_names.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/set_aside_name.hpp"

namespace {

// Pointers into `record.files`, in the record's order, so they live only as long as `record`;
// empty when the patch wrote nothing.
std::vector<const recorded_file*> layers_of(const install_record& record, const std::string& patch) {
    std::vector<const recorded_file*> layers;
    for (const recorded_file& file : record.files) {
        if (file.patch == patch) layers.push_back(&file);
    }
    return layers;
}

}  // namespace

// A kept original lies at another place, so its folder must be surveyed too.
std::vector<std::wstring> places_to_survey(const install_record& record, const std::string& patch) {
    std::vector<std::wstring> places;
    for (const recorded_file* file : layers_of(record, patch)) {
        places.push_back(file->place);
        if (file->original == original_state::kept) places.push_back(file->original_place);
    }
    return places;
}

run_plan plan_removal(const std::wstring& game_folder, const install_record& record, const std::string& patch,
                      const game_survey& survey, const case_fold& fold, const same_contents& same) {
    const auto full = [&](const std::wstring& place) { return paths::child(game_folder, place); };
    const auto stop = [&](check_problem_kind kind, const std::wstring& place) {
        throw stopped_before_change({kind, full(place)});
    };
    const std::vector<const recorded_file*> layers = layers_of(record, patch);
    // Patches come off in the reverse order they went on, where they share a file.
    const place_layers by_place = layers_by_place(record, fold);
    for (const recorded_file* file : layers) {
        // The last layer listed for a folded place is the one installed last; a patch can only
        // come off when its own file is that one.
        const recorded_file* top = by_place.at(fold(file->place)).back();
        if (top != file) {
            throw stopped_before_change({.kind = check_problem_kind::later_patch, .file = full(file->place),
                                         .patch = top->patch});
        }
    }
    // Every refusal comes before any file is planned, so no plan is ever half made.
    for (const recorded_file* file : layers) {
        if (file->original == original_state::discarded) stop(check_problem_kind::originals_discarded, file->place);
    }
    // Asides are chosen against every name the survey saw, so each aside did not exist when the
    // plan was made.
    std::set<std::wstring> taken = names_taken(survey, fold);
    run_plan plan;
    plan.kind = run_kind::remove;
    plan.patch = patch;
    for (const recorded_file* file : layers) {
        const surveyed_entry* there = survey.file_at(file->place, fold);
        // The file stands as the install wrote it, stamp for stamp.
        const bool as_left = there && there->stamp == file->written;
        const bool kept = file->original == original_state::kept;
        if (!there && !kept) continue;  // added, and gone already
        planned_file planned;
        planned.place = file->place;
        if (kept) {
            const surveyed_entry* original = survey.file_at(file->original_place, fold);
            if (!original) stop(check_problem_kind::original_missing, file->original_place);
            // Swapped or changed since it was set aside: not the original any more.
            if (file->original_stamp && original->stamp != *file->original_stamp) {
                stop(check_problem_kind::original_changed, file->original_place);
            }
            planned.former = file->original_place;
            planned.former_stamp = original->stamp;
        }
        // `former_stamp` is set whenever `kept` is true, so it is read only then. The sizes are
        // compared first, so the bytes are read only when the sizes agree.
        if (!as_left) {
            if (!kept || !there || there->stamp.size != planned.former_stamp->size ||
                !same(file->place, file->original_place)) {
                throw stopped_before_change(
                    {.kind = check_problem_kind::game_changed, .file = full(file->place), .added = !kept});
            }
            // Put back by someone else: only the original's copy is left to go.
            planned.action = file_action::already_restored;
            plan.files.push_back(std::move(planned));
            continue;
        }
        // The stamp of what is moved aside, so that putting the run back moves only that file.
        planned.aside_stamp = there->stamp;
        planned.action = kept ? file_action::restore : file_action::take_away;
        std::optional<std::wstring> aside = take_aside_name(file->place, passing_suffix, taken, fold);
        if (!aside) stop(check_problem_kind::set_aside_names_taken, file->place);
        planned.aside = std::move(*aside);
        plan.files.push_back(std::move(planned));
    }
    // With no entry for the patch, the plan creates no folders to remove.
    if (const installed_patch* entry = record.patch(patch)) plan.folders = entry->folders;
    return plan;
}
