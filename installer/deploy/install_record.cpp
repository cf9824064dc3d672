/*
 * Replays a journal's kept runs into a record of what each patch left in the game folder.
 * record_before walks the runs in order up to an index, skipping any that did not reach kept, and
 * apply_kept_run hands each one to apply_install or apply_removal. An install stacks a new layer
 * for each added or replaced place, or rewrites the top layer it finds by ASCII-uppercased place,
 * and stamps it with the time the run wrote. A removal erases every layer and the entry of its
 * patch, then hands any folder still holding a file to the patch that owns that file.
 */
#include "installer/deploy/install_record.hpp"

#include <algorithm>
#include <unordered_map>

#include "common/ascii.hpp"

namespace {

// Uses the run's "wrote" line for this place, matched exactly, when there is one; otherwise the
// source stamp, which the copy keeps.
file_stamp written_stamp(const journal_run& run, const planned_file& file) {
    for (const written_file& written : run.written) {
        if (written.place == file.place) return written.stamp;
    }
    return file.source_stamp;
}

// The journal names a place as the game folder spells it; a record read
// from it matches places with ASCII case ignored, as its reader does.
bool lies_below(const std::wstring& place, const std::wstring& folder) {
    // The backslash check keeps "Data\Maps" from counting as below "Data\Map"; a place equal to
    // the folder is not below it.
    return place.size() > folder.size() && place[folder.size()] == L'\\' &&
           equals_ignoring_ascii_case(place.substr(0, folder.size()), folder);
}

// A new entry takes the run's start time, so `installed` keeps the first install's time and
// entries stay in first-install order.
installed_patch& patch_entry(install_record& record, const journal_run& run) {
    for (installed_patch& patch : record.patches) {
        if (patch.name == run.plan.patch) return patch;
    }
    record.patches.push_back({run.plan.patch, run.started});
    return record.patches.back();
}

void apply_install(install_record& record, const journal_run& run) {
    installed_patch& patch = patch_entry(record, run);
    ++patch.installs;
    const original_state set_aside = run.plan.keep_originals ? original_state::kept : original_state::discarded;
    // The top layer of each place, by index: layers are added as the run goes.
    std::unordered_map<std::wstring, std::size_t> tops;
    // A later layer of the same folded place overwrites the index, so each place maps to its last
    // layer, the top.
    for (std::size_t i = 0; i < record.files.size(); ++i) tops[ascii_uppercase(record.files[i].place)] = i;
    for (const planned_file& file : run.plan.files) {
        const std::wstring folded = ascii_uppercase(file.place);
        recorded_file* layer = nullptr;
        switch (file.action) {
        case file_action::add:
        case file_action::replace:
            // A layer of its own, over whatever the place had.
            break;
        case file_action::update:
        case file_action::refresh:
        case file_action::take_away:
        case file_action::restore:
        case file_action::already_restored:
            // With no layer for the place yet, the code falls through to make one.
            if (const auto top = tops.find(folded); top != tops.end()) layer = &record.files[top->second];
            break;
        }
        if (!layer) {
            // Growing `files` may move its elements, but `tops` holds indices, so it stays valid;
            // `layer` is taken afresh below.
            record.files.push_back({file.place, original_state::none, {}, {}, {}, run.plan.patch});
            tops[folded] = record.files.size() - 1;
            layer = &record.files.back();
        }
        switch (file.action) {
        case file_action::replace:
        case file_action::refresh:
            layer->original = set_aside;
            // A discarded original leaves no aside name or stamp behind.
            layer->original_place = run.plan.keep_originals ? file.aside : std::wstring();
            layer->original_stamp = run.plan.keep_originals ? file.aside_stamp : std::nullopt;
            break;
        case file_action::add:
        case file_action::update:  // the earlier original stays
        case file_action::take_away:
        case file_action::restore:
        case file_action::already_restored:
            break;
        }
        layer->written = written_stamp(run, file);
        // The top layer now belongs to this run's patch, even if another patch made it, so
        // removing this patch takes it out.
        layer->patch = run.plan.patch;
    }
    for (const std::wstring& folder : run.plan.folders) {
        if (std::find(patch.folders.begin(), patch.folders.end(), folder) == patch.folders.end()) {
            patch.folders.push_back(folder);
        }
    }
}

// Takes the patch's layers and its entry out. A folder it created that
// holds another patch's file stayed, since it was not empty: that patch
// takes it over, so that the folder goes when the last file in it does.
void apply_removal(install_record& record, const journal_run& run) {
    const auto entry = std::find_if(record.patches.begin(), record.patches.end(),
                                    [&](const installed_patch& patch) { return patch.name == run.plan.patch; });
    std::erase_if(record.files, [&](const recorded_file& file) { return file.patch == run.plan.patch; });
    if (entry == record.patches.end()) return;
    // The folders are moved out before the erase, which invalidates `entry`.
    const std::vector<std::wstring> folders = std::move(entry->folders);
    record.patches.erase(entry);
    for (const std::wstring& folder : folders) {
        // The heir is the first remaining file at any depth below the folder; every entry with the
        // heir's patch name takes the folder, unless it is already there with ASCII case ignored.
        const auto heir = std::find_if(record.files.begin(), record.files.end(),
                                       [&](const recorded_file& file) { return lies_below(file.place, folder); });
        if (heir == record.files.end()) continue;
        for (installed_patch& patch : record.patches) {
            if (patch.name != heir->patch) continue;
            if (std::none_of(patch.folders.begin(), patch.folders.end(),
                             [&](const std::wstring& f) { return equals_ignoring_ascii_case(f, folder); })) {
                patch.folders.push_back(folder);
            }
        }
    }
    // Outermost first, as a removal takes them inner first.
    const auto depth = [](const std::wstring& folder) { return std::count(folder.begin(), folder.end(), L'\\'); };
    for (installed_patch& patch : record.patches) {
        // Sorting by backslash count puts "A\B" (1) before "A\B\C" (2); being stable, it keeps the
        // order of folders at equal depth.
        std::stable_sort(patch.folders.begin(), patch.folders.end(),
                         [&](const std::wstring& a, const std::wstring& b) { return depth(a) < depth(b); });
    }
}

}  // namespace

const installed_patch* install_record::patch(const std::string& name) const {
    for (const installed_patch& entry : patches) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

place_layers layers_by_place(const install_record& record, const case_fold& fold) {
    place_layers layers;
    // Files are visited in record order, so each place's list stays lowest first.
    for (const recorded_file& file : record.files) layers[fold(file.place)].push_back(&file);
    return layers;
}

void apply_kept_run(install_record& record, const journal_run& run) {
    switch (run.plan.kind) {
    case run_kind::install:
        apply_install(record, run);
        return;
    case run_kind::remove:
        apply_removal(record, run);
        return;
    }
}

install_record record_before(const journal_contents& journal, std::size_t run_index) {
    install_record record;
    // An index past the last run counts every run; a run that never reached kept is skipped.
    for (std::size_t i = 0; i < run_index && i < journal.runs.size(); ++i) {
        if (journal.runs[i].reached >= run_stage::kept) apply_kept_run(record, journal.runs[i]);
    }
    return record;
}

install_record installed_record(const journal_contents& journal) {
    return record_before(journal, journal.runs.size());
}
