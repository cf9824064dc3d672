#include "installer/deploy/undo.hpp"

namespace {

bool is_plain_file(const disk_entry& entry) { return !entry.is_folder && !entry.is_link; }

// What waits at a name is the file the plan saw there. A journal of version
// 1 did not record it: then any plain file is.
ownership expected(const std::optional<file_stamp>& stamp) {
    return [stamp](const disk_entry& entry) { return is_plain_file(entry) && (!stamp || entry.stamp == *stamp); };
}

const file_stamp* written_stamp(const journal_run& run, const std::wstring& place) {
    for (const written_file& written : run.written) {
        if (written.place == place) return &written.stamp;
    }
    return nullptr;
}

// Deletes the copy's file at `file.place` if it is recognisably the copy's.
// False when something stays there.
bool clear_copy(const journal_run& run, const planned_file& file, const disk_operations& disk, leftovers& left) {
    const ownership copy = [&](const disk_entry& entry) { return is_runs_copy(entry, run, file); };
    switch (disk.remove_file(file.place, copy)) {
    case disk_outcome::done:
    case disk_outcome::absent:
        return true;
    case disk_outcome::not_ours:
        left.not_ours.push_back(file.place);
        return false;
    case disk_outcome::failed:
        left.not_removed.push_back(file.place);
        return false;
    }
    return false;
}

// Moves what waits at `aside` back to `place`, which must be free.
void give_back(const std::wstring& aside, const std::wstring& place, const std::optional<file_stamp>& stamp,
               const disk_operations& disk, leftovers& left) {
    switch (disk.rename(aside, place, expected(stamp))) {
    case disk_outcome::done:
    case disk_outcome::absent:
        return;
    case disk_outcome::not_ours:
    case disk_outcome::failed:
        left.not_restored.push_back(aside);
        return;
    }
}

// Whether what waits at `file.aside` is the file the run set aside there.
bool waits_aside(const planned_file& file, const disk_operations& disk, leftovers& left) {
    const std::optional<disk_entry> waiting = disk.look(file.aside);
    if (!waiting) return false;  // never moved, or already back
    if (expected(file.aside_stamp)(*waiting)) return true;
    const std::optional<disk_entry> there = disk.look(file.place);
    if (there && expected(file.aside_stamp)(*there)) {
        // Never moved: another program took its aside name meanwhile.
        left.not_ours.push_back(file.aside);
    } else {
        // Not what the run set aside: it stays, and so does whatever is at the place.
        left.not_restored.push_back(file.aside);
    }
    return false;
}

void remove_folders(const std::vector<std::wstring>& folders, const disk_operations& disk, leftovers& left,
                    bool must_go) {
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        switch (disk.remove_folder(*folder)) {
        case folder_removal::gone:
            break;
        case folder_removal::not_empty:
            if (must_go) left.not_removed.push_back(*folder);
            break;
        case folder_removal::not_ours:
            left.not_ours.push_back(*folder);
            break;
        case folder_removal::failed:
            left.not_removed.push_back(*folder);
            break;
        }
    }
}

void undo_install(const journal_run& run, const disk_operations& disk, leftovers& left) {
    // Only once the copy may have begun can a file at a freed place be the copy's.
    const bool copy_may_have_begun = run.reached >= run_stage::set_aside;
    for (const planned_file& file : run.plan.files) {
        if (file.aside.empty()) {
            if (copy_may_have_begun) clear_copy(run, file, disk, left);
            continue;
        }
        if (!waits_aside(file, disk, left)) continue;
        if (!copy_may_have_begun && disk.look(file.place)) {
            left.not_ours.push_back(file.place);
            left.not_restored.push_back(file.aside);
            continue;
        }
        if (copy_may_have_begun && !clear_copy(run, file, disk, left)) {
            left.not_restored.push_back(file.aside);
            continue;
        }
        give_back(file.aside, file.place, file.aside_stamp, disk, left);
    }
    remove_folders(run.plan.folders, disk, left, true);
}

void undo_removal(const journal_run& run, const disk_operations& disk, leftovers& left) {
    for (const planned_file& file : run.plan.files) {
        if (file.aside.empty()) continue;               // nothing was to move: already restored
        if (!waits_aside(file, disk, left)) continue;  // the patch's file never moved
        if (const std::optional<disk_entry> there = disk.look(file.place)) {
            // A restore that got as far: the original was back, and waits
            // under its name again. Anything else at the place is not ours.
            const bool original_back = file.action == file_action::restore && expected(file.former_stamp)(*there);
            if (!original_back) left.not_ours.push_back(file.place);
            if (!original_back || disk.look(file.former) ||
                disk.rename(file.place, file.former, expected(file.former_stamp)) != disk_outcome::done) {
                left.not_restored.push_back(file.aside);
                continue;
            }
        }
        give_back(file.aside, file.place, file.aside_stamp, disk, left);
    }
}

// Deletes `name` if it still holds what the run left there.
void remove_if_ours(const std::wstring& name, const std::optional<file_stamp>& stamp, const disk_operations& disk,
                    leftovers& left) {
    if (name.empty()) return;
    switch (disk.remove_file(name, expected(stamp))) {
    case disk_outcome::done:
    case disk_outcome::absent:
        break;
    case disk_outcome::not_ours:
        left.not_ours.push_back(name);
        break;
    case disk_outcome::failed:
        left.not_removed.push_back(name);
        break;
    }
}

bool goes(on_keep rule, bool keep_originals) {
    switch (rule) {
    case on_keep::stays:
        return false;
    case on_keep::goes:
        return true;
    case on_keep::goes_unless_originals_kept:
        return !keep_originals;
    }
    return false;
}

}  // namespace

bool is_runs_copy(const disk_entry& entry, const journal_run& run, const planned_file& file) {
    if (!is_plain_file(entry)) return false;
    if (entry.stamp == file.source_stamp) return true;
    if (const file_stamp* written = written_stamp(run, file.place); written && entry.stamp == *written) return true;
    // A journal's word for when its run began is checked against the
    // source's size too: no copy cut short is larger than what it copies.
    // A run of this process knows when it began, and whatever was made at
    // its place since (a copy another program then changed) is its own.
    return run.started && entry.created + time_rounding_ticks >= *run.started &&
           (run.started_here || entry.stamp.size <= file.source_stamp.size);
}

leftovers undo_run(const journal_run& run, const disk_operations& disk) {
    leftovers left;
    if (run.reached == run_stage::planning) return left;  // nothing was changed
    if (disk.begin_patience) disk.begin_patience();
    switch (run.plan.kind) {
    case run_kind::install:
        undo_install(run, disk, left);
        break;
    case run_kind::remove:
        undo_removal(run, disk, left);
        break;
    }
    return left;
}

leftovers finish_run(const journal_run& run, const disk_operations& disk) {
    leftovers left;
    if (disk.begin_patience) disk.begin_patience();
    for (const planned_file& file : run.plan.files) {
        const file_meaning& meaning = meaning_of(file.action);
        if (goes(meaning.aside_on_keep, run.plan.keep_originals)) remove_if_ours(file.aside, file.aside_stamp, disk, left);
        if (goes(meaning.former_on_keep, run.plan.keep_originals)) {
            remove_if_ours(file.former, file.former_stamp, disk, left);
        }
    }
    switch (run.plan.kind) {
    case run_kind::install:
        break;
    case run_kind::remove:
        // The game may have put files of its own into them: those stay.
        remove_folders(run.plan.folders, disk, left, false);
        break;
    }
    return left;
}
