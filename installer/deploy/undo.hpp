#pragma once
// Undoing and finishing a run, decided from its plan (as the journal holds
// it), how far it got, and what is on disk: nothing else. The same code puts
// back a copy that failed, a run that was interrupted (by its next run), and
// a removal; and it finishes a run that was kept before it could tidy up.
// Every step looks before it acts, so that doing it twice does no harm: a
// recovery interrupted in its turn is simply recovered again.
//
// The journal lies in a folder that others write, so nothing is deleted or
// moved on its word alone: a file is the run's own only when it still has
// the stamp the run gave it or found it with, or (a copy cut short) was
// made after the run began and is no larger than what was being copied.
// What is not, is left where it is and named.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/deploy/journal_format.hpp"

// What stands at a name, as the steps need to know it.
struct disk_entry {
    bool is_folder = false;
    // A link, or anything that is not where its name says (a Unix symbolic
    // link under Wine): never acted through.
    bool is_link = false;
    file_stamp stamp;
    std::uint64_t created = 0;  // FILETIME ticks; under Wine the last-write time
};

// What the steps do to the game folder, by place below it. The Windows edge
// waits a little for files that are busy and never acts through a link; an
// in-memory game serves the tests. A file is removed or moved only when
// `is_ours` says, of what stands there when the step acts, that it is the
// run's.
enum class disk_outcome { done, absent, not_ours, failed };
enum class folder_removal { gone, not_empty, not_ours, failed };
using ownership = std::function<bool(const disk_entry&)>;
struct disk_operations {
    std::function<std::optional<disk_entry>(const std::wstring& place)> look;
    std::function<disk_outcome(const std::wstring& place, const ownership& is_ours)> remove_file;
    // Never over an existing name.
    std::function<disk_outcome(const std::wstring& from, const std::wstring& to, const ownership& is_ours)> rename;
    // Only an empty folder, and never through a link; gone when it was not there.
    std::function<folder_removal(const std::wstring& place)> remove_folder;
    // Begins one put-back or one tidying up: the time to wait for busy files
    // starts anew. May be empty.
    std::function<void()> begin_patience;
};

// Places that were left as they should not be.
struct leftovers {
    std::vector<std::wstring> not_restored;  // names files still wait under, away from their places
    std::vector<std::wstring> not_removed;   // files or folders of the run that are still there
    // Found where the run worked, but not recognisably the run's (another
    // program's file, a link): left as they are. They keep nothing from
    // being finished.
    std::vector<std::wstring> not_ours = {};
    // The journal could not be cut back or deleted: it still tells of a run
    // that is over, and the next run must see to it first.
    bool journal_kept = false;
    bool empty() const { return not_restored.empty() && not_removed.empty() && !journal_kept; }
};

// Times that a drive may round a file's time down by (FAT keeps two
// seconds): a file made right after the run began may read as a little
// before it.
inline constexpr std::uint64_t time_rounding_ticks = 2 * 10'000'000ull;

// Whether `entry`, found at `file`'s place, is what `run` copied there: the
// stamp the copy gave it, or a copy cut short (made after the run began,
// and, when the journal says when that was, no larger than its source).
bool is_runs_copy(const disk_entry& entry, const journal_run& run, const planned_file& file);

// Puts the game folder back as it was before `run`: removes only what the
// run wrote, gives every file that waits aside its place back, and removes
// the folders it created once empty, innermost first.
leftovers undo_run(const journal_run& run, const disk_operations& disk);

// For a run that was kept: deletes what it no longer needs (files of an
// earlier patch that waited aside, originals that are not to be kept; a
// removal's folders once empty).
leftovers finish_run(const journal_run& run, const disk_operations& disk);
