#pragma once
// The plan of one run that changes the game folder, an install or a removal:
// made before the first change, written to the journal and flushed before
// the first rename. Every stage reads it, and a run that was interrupted is
// put back from the journal and from what is on disk alone.
//
// Words used throughout:
// - place: a path below the game folder, as the plan names a file or folder;
// - aside: the name a file waits under beside its place while a run lasts
//   (".while-patching"), or for good (".before-patch": an original);
// - put back: undo a run that failed or was interrupted, so that the game
//   folder is as before it;
// - keep: the run's change stands, and it can no longer be put back;
// - tidy: after keeping, delete what the run no longer needs.
//
// Invariants (the planners make them hold; the journal's reader checks them
// again, since the journal lies in a folder that others write):
// 1. A place is a plain path below the game folder (is_plain_place): no
//    ".", "..", root, drive, device or stream, elements joined by '\'.
// 2. No name appears twice in a run, as a place, an aside or a former (case
//    ignored).
// 3. An aside is the name set_aside_name gives its own place, with its
//    action's suffix (file_meaning); a former is an original's name for the
//    same place.
// 4. Every name the run creates did not exist when the plan was made: the
//    destination of an added file, each `aside`, each folder. So whatever
//    stands at such a name after an interruption was put there by the run,
//    or by someone else after it began: the stamps tell which.
// 5. A file that was in the game keeps its place spelled as the game folder
//    had it, so that it gets its own name back.
// 6. Folders are listed outermost first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/patch/file_stamp.hpp"

enum class run_kind { install, remove };

enum class file_action {
    // An install:
    add,      // nothing was there; the patch's file is new
    replace,  // the game's file goes to `aside`: its original, kept after the install unless keep_originals is off
    update,   // the file an earlier install wrote goes to `aside` while the run lasts (none when it is gone); the
              // original that install set aside stays the original
    refresh,  // the file an earlier install wrote has changed since (a game update): it goes to `aside` as the new
              // original, and the earlier original `former` (if any) goes once the run is kept
    // A removal:
    take_away,  // the patch's file, which had no original, goes to `aside`, and is gone once the removal is kept
    restore,    // the patch's file goes to `aside` (gone once kept), and the original at `former` gets its place back
    already_restored,  // the place holds the original's bytes again (Steam put it back): nothing moves, and the
                       // original kept at `former` goes once the removal is kept
};

// What becomes of a name once its run is kept.
enum class on_keep { stays, goes, goes_unless_originals_kept };

// What each action means, once: the journal's verb for it, which run has
// it, what waits aside and under which suffix, and what keeping the run
// does with the aside and the former.
struct file_meaning {
    file_action action;
    std::string_view verb;
    run_kind kind;
    bool copies;                   // an install's: the patch's file is copied to the place
    std::wstring_view aside_suffix;  // empty: nothing waits aside
    bool aside_may_be_absent;      // the file to set aside may be gone already
    bool has_former;
    on_keep aside_on_keep;
    on_keep former_on_keep;
};
const file_meaning& meaning_of(file_action action);
// Every action, in the order of the enumeration.
std::span<const file_meaning> file_meanings();

struct planned_file {
    file_action action = file_action::add;
    std::wstring place;
    std::wstring aside;   // where the file now at `place` waits; empty when nothing is there
    std::wstring former;  // refresh: the earlier original; restore: the original that comes back
    // An install's file: where the copy reads it, and what it must arrive as.
    std::wstring source;
    file_stamp source_stamp;
    // What stood at `place` and waits at `aside`, and what stands at
    // `former`, as the plan saw them: only a file that still has them is
    // the run's to move back or delete. Unknown in journals written before
    // they were recorded.
    std::optional<file_stamp> aside_stamp;
    std::optional<file_stamp> former_stamp;

    friend bool operator==(const planned_file&, const planned_file&) = default;
};

struct run_plan {
    run_kind kind = run_kind::install;
    // The patch the run installs or removes, as config.json's "patch_name"
    // gives it (UTF-8); empty for every patch without a name, which count as
    // one patch. Runs of journals that did not record it are of that one.
    std::string patch;
    bool keep_originals = true;
    std::vector<planned_file> files;
    // An install: the folders the copy creates. A removal: the folders the
    // installs created, removed once the removal is kept and they are empty.
    std::vector<std::wstring> folders;

    friend bool operator==(const run_plan&, const run_plan&) = default;
};

// How far a run got, in the order of its stages. The journal records each
// boundary as it is passed.
enum class run_stage {
    planning,   // the plan is not complete on disk: nothing was changed
    planned,    // the plan is on disk; setting aside may have begun
    set_aside,  // every `aside` holds what stood at its place; the copy (or the restore) may have begun
    copied,     // install: the shell copy returned; remove: every original is back at its place
    verified,   // install: every file arrived complete
    kept,       // the run is kept: it cannot be put back any more, only finished
    cleaned,    // what a kept run no longer needs is gone
};

// The stages each kind of run passes, in order, and the journal's name for
// each: the one table that the writer, the reader and the runs share.
struct stage_step {
    run_stage stage;
    std::string_view name;
};
// The stage after `stage` for a run of `kind`; none after the last.
std::optional<run_stage> next_stage(run_kind kind, run_stage stage);
// The journal's name of `stage` for `kind`: empty for `planning`, and for a
// stage the kind does not pass.
std::string_view stage_name(run_kind kind, run_stage stage);

// What stands at a place after the install, for the remover's check and
// the next install.
struct written_file {
    std::wstring place;
    file_stamp stamp;

    friend bool operator==(const written_file&, const written_file&) = default;
};
