#pragma once
// One run from its first change on: the journal records each stage boundary
// as the run passes it, and the run ends in keeping its change or putting it
// back, both as values. The install, the removal and the recovery of an
// interrupted run share this, over the journal's and the game folder's
// operations, so that the protocol is tested without Windows.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "installer/deploy/journal_format.hpp"
#include "installer/deploy/journal_operations.hpp"
#include "installer/deploy/outcome.hpp"
#include "installer/deploy/undo.hpp"

struct live_run {
    std::wstring game_folder;
    const journal_operations& journal;
    const disk_operations& disk;
    journal_run run;    // the plan, and how far the run got
    bool alone = true;  // no earlier run in the journal: putting this one back deletes it
    // A removal of the last patch installed: once tidied, the journal goes.
    bool removes_the_last_patch = false;
};

// A run of `plan`, begun at `started` (FILETIME ticks), to be written after
// what the journal holds now.
live_run start_run(const std::wstring& game_folder, const journal_operations& journal, const disk_operations& disk,
                   const journal_contents& contents, const run_plan& plan, std::uint64_t started);

// Writes the plan down and flushes it: the first change. When it cannot, the
// journal is as it was and so is the game folder.
std::optional<change_failure> write_plan(live_run& live);

// Records that the run has passed `stage`. Raises journal_error.
void pass(live_run& live, run_stage stage);

// The run of a change: writes the plan down, runs `stages` (the failure that
// stopped them, or none), and ends in keeping the run or putting it back;
// whatever `stages` raise puts it back too. Never raises.
change_result run_and_keep(live_run& live, const std::function<std::optional<change_failure>()>& stages);

// Puts the game folder back as it was before the run, and the journal too.
// Never raises.
change_result put_back(live_run& live, change_failure failure);

// Keeps the run, then tidies up what it no longer needs. When even "kept"
// cannot be recorded, the run is put back instead. Never raises.
change_result keep(live_run& live);

// Tidies up after `run`, which is kept: deletes what it no longer needs
// (originals not to be kept, the files a removal took away) and records
// that in the journal (a tidied removal of the last patch installed leaves
// no journal at all). What could not be deleted, by place. Raises
// journal_error.
leftovers tidy_kept_run(const journal_operations& journal, const disk_operations& disk, const journal_run& run,
                        bool nothing_installed_after);

// Undoes `run` (the journal's last) and cuts it out of the journal; what is
// left, by full path, when that could not be done completely.
leftovers undo_last_run(const std::wstring& game_folder, const journal_operations& journal,
                        const disk_operations& disk, const journal_run& run, bool alone);

// `left`'s places as full paths below `game_folder`.
leftovers in_game_folder(const std::wstring& game_folder, const leftovers& left);

// The system's words for what an operation raised.
std::wstring error_words(const std::exception& error);
