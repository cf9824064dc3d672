#pragma once
// What the installs a journal holds have left in the game folder, patch by
// patch: every file they wrote, what became of the file that was at its
// place, and the folders they created. A removal gives one patch's part
// back; the next install builds on it.
//
// Several patches may have written one place, one after another: each
// wrote a layer over the one before, and the file it found there (the game's
// original, or the layer below) is its original. The layers of a place are
// listed lowest first; the last is what the game folder holds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "installer/deploy/game_survey.hpp"
#include "installer/patch/file_stamp.hpp"
#include "installer/deploy/journal_format.hpp"

enum class original_state {
    none,       // the patch added the file: nothing was there before
    kept,       // the original waits at `original`
    discarded,  // the original was deleted (keep_originals was off): it cannot come back
};

struct recorded_file {
    std::wstring place;
    original_state original = original_state::none;
    std::wstring original_place;
    file_stamp written;  // what the install left at `place`
    std::optional<file_stamp> original_stamp = {};  // the kept original's, when the journal recorded it
    std::string patch = {};  // the name of the patch that wrote it
};

// A patch that is installed, in the order patches were first installed.
struct installed_patch {
    std::string name;  // empty: the patch without a name
    std::optional<std::uint64_t> installed = {};  // when its first install still in force began (FILETIME ticks)
    std::size_t installs = 0;  // its install runs still in force: the same patch again updates its own record
    std::vector<std::wstring> folders = {};  // the folders it created, outermost first
};

struct install_record {
    std::vector<recorded_file> files;  // every layer; of one place, the lowest first
    std::vector<installed_patch> patches;
    bool empty() const { return files.empty() && patches.empty(); }

    const installed_patch* patch(const std::string& name) const;
};

// The layers of each place the installs wrote, lowest first, by the place
// folded: the last is what the game folder holds there, if the installs'
// word still stands. Made once for a run, each place folded once (folding
// is a system call on Windows).
using place_layers = std::unordered_map<std::wstring, std::vector<const recorded_file*>>;
place_layers layers_by_place(const install_record& record, const case_fold& fold);

// The record after every kept run, in order. A run that was not kept (the
// last one, interrupted) changes nothing here; a kept removal takes its own
// patch's part out.
install_record installed_record(const journal_contents& journal);

// The record before `run_index`'s run: what a put-back of that run leaves.
install_record record_before(const journal_contents& journal, std::size_t run_index);

// What `run` makes of `record` once kept.
void apply_kept_run(install_record& record, const journal_run& run);
