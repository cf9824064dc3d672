#pragma once
// The journal's text: what each run set out to do and how far it got. Plain
// UTF-8, one record a line and its fields separated by tabs, so that a person
// can read it and a power cut can tear no more than the line being written.
// Runs follow one another in the order they ran; a run that was put back is
// cut away again, so every run but the last was kept.
//
//   patch journal 3
//   # (what the file is for, for a person who finds it)
//   run       install  keep originals  <started>  <patch>   (or: discard originals; or: run remove <started> <patch>)
//   add       <place>  <size> <time>               the plan, one line for each file: size and
//   replace   <place>  <aside> <size> <time> <aside size> <aside time>
//   update    <place>  <aside> <size> <time> [<aside size> <aside time>]
//   refresh   <place>  <aside> <former> <size> <time> <aside size> <aside time> [<former size> <former time>]
//   take away <place>  <aside> <aside size> <aside time>
//   restore   <place>  <aside> <former> <aside size> <aside time> <former size> <former time>
//   already restored <place> <former> <former size> <former time>
//   folder    <place>                         outermost first
//   planned                                   the plan is complete
//   set aside
//   copied                                    (a removal: restored)
//   wrote     <place>  <size> <time>          a file that arrived with another time
//   verified
//   kept                                      (a removal: removed)
//   cleaned
//   putting back                              a failed or interrupted run being undone
//
// <size> <time> are the patch file's, which the copy keeps; an aside's and a
// former's are those of the file that waits there, given when there is one.
// <started> is when the run began: a file at a place the run writes is its
// own only with the stamp the run gave it, or made after that. Places are
// below the game folder; an empty field is an absent name. Times are
// FILETIME ticks, in decimal. <patch> is the patch's name, empty for a
// patch without one: a removal takes away the runs of its own patch only.
// Version 1 had no <started> and no aside or former stamps, version 2 no
// <patch> (its runs are of the patch without a name); both are still read,
// and a journal begun by one goes on with runs of this version.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/deploy/plan.hpp"

// In the game folder, beside the game's own files.
inline constexpr wchar_t journal_file_name[] = L"patch-journal.txt";
// Held by the live run: see installer/deploy/windows/game_lock.hpp.
inline constexpr wchar_t journal_lock_name[] = L"patch-journal.lock";
// Made for a moment after a failed copy, to see whether the drive takes one
// more file: see installer/deploy/windows/drive_room.hpp.
inline constexpr wchar_t drive_probe_name[] = L"patch-journal.room";

// One run as the journal tells it.
struct journal_run {
    run_plan plan;
    run_stage reached = run_stage::planning;
    bool putting_back = false;
    std::vector<written_file> written = {};  // files that arrived with a time other than their source's
    std::size_t begins_at = 0;               // the byte its first line starts at: where the journal is cut back to
    std::optional<std::uint64_t> started = {};  // FILETIME ticks; unknown in a journal of version 1
    // Begun by this process, so `started` is known first hand, not read
    // from a journal that another program may have written.
    bool started_here = false;
};

struct journal_contents {
    bool readable = true;  // false: a journal of another format, which nothing here may act on
    // A whole line that breaks the journal's rules: edited or damaged by
    // another program. Nothing may be done on its word.
    bool damaged = false;
    std::vector<journal_run> runs;
    // Where the whole lines end: what follows is a line torn by a power cut,
    // cut away before anything more is written.
    std::size_t sound_size = 0;
};

std::string journal_header();
// The plan's lines, ending with "planned".
std::string plan_records(const run_plan& plan, std::uint64_t started);
std::string stage_record(run_kind kind, run_stage stage);
std::string putting_back_record();
std::string written_records(const std::vector<written_file>& files);

// Reads a journal as untrusted input. A torn last line ends it, as a power
// cut does; any other line that is damaged, out of place, or names a place
// or an aside that no run of ours would (plan.hpp, invariants 1 to 3) makes
// the whole journal damaged.
journal_contents read_journal(std::string_view text);
