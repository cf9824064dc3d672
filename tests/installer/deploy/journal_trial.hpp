#pragma once
// Any journal text, handed to the recovery and then the remover over a
// small game in memory, with every operation on the game watched: a name
// outside the game folder, a file deleted that the record cannot show is
// the run's own, or an original whose bytes are gone, is a violation. The
// fuzzer and the corpus replay both use it.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/wtf8.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/patch/path_rules.hpp"
#include "tests/installer/deploy/fake_runs.hpp"

namespace journal_trial {

// The game the journal is tried on: the player's files and the kind of
// names runs leave, each with a stamp of its own.
inline fake_game trial_game() {
    fake_game game;
    game.add_file(L"readme.txt", {30, 0x1001});
    game.add_file(L"readme.txt.before-patch", {31, 0x1002});
    game.add_file(L"data\\a.pak", {40, 0x1003});
    game.add_file(L"data\\a.pak.while-patching", {41, 0x1004});
    game.add_file(L"save.sav", {50, 0x1005});
    game.add_file(L"new\\deeper\\z.txt", {5, 0x1006});
    game.folders.insert(L"empty");
    game.links.insert(ascii_fold(L"data\\a.pak.while-patching"));
    return game;
}

inline bool ends_with(const std::wstring& text, std::wstring_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Whether the record shows that `entry`, found at `name`, is a run's own:
// the stamp it records for that name, or a copy cut short after its run
// began. A name the record gives no stamp for (a journal of version 1) is
// a run's only if it is one of its aside names.
inline bool record_shows_ours(const journal_contents& journal, const std::wstring& name, const disk_entry& entry) {
    const std::wstring folded = ascii_fold(name);
    for (const journal_run& run : journal.runs) {
        for (const planned_file& file : run.plan.files) {
            if (ascii_fold(file.place) == folded) {
                if (meaning_of(file.action).copies && (entry.stamp == file.source_stamp ||
                                                       (run.started && entry.created + time_rounding_ticks >= *run.started &&
                                                        entry.stamp.size <= file.source_stamp.size))) {
                    return true;
                }
                for (const written_file& written : run.written) {
                    if (ascii_fold(written.place) == folded && written.stamp == entry.stamp) return true;
                }
            }
            for (const auto& [other, stamp] : {std::pair{&file.aside, &file.aside_stamp},
                                               std::pair{&file.former, &file.former_stamp}}) {
                if (other->empty() || ascii_fold(*other) != folded) continue;
                if (!*stamp || **stamp == entry.stamp) return true;
            }
        }
    }
    return false;
}

struct watched_game {
    fake_game game = trial_game();
    journal_contents record;  // what the journal said when the trial began
    std::vector<file_stamp> deleted;  // stamps of files deleted with the record's proof
    std::set<std::wstring> moved_ours;  // folded names that a file the record showed as ours was moved to
    std::optional<std::string> violation;

    void violated(std::string what, const std::wstring& name) {
        if (!violation) violation = what + ": " + to_wtf8(name);
    }
    void check_name(const std::wstring& name) {
        if (!is_plain_place(name)) violated("a name outside the game folder", name);
    }

    disk_operations operations() {
        disk_operations inner = game.operations();
        disk_operations watched = inner;
        watched.look = [this, inner](const std::wstring& place) {
            check_name(place);
            return inner.look(place);
        };
        watched.remove_file = [this, inner](const std::wstring& place, const ownership& is_ours) {
            check_name(place);
            const std::optional<disk_entry> there = game.entry_at(place);
            const disk_outcome outcome = inner.remove_file(place, is_ours);
            if (outcome == disk_outcome::done) {
                const bool proven = there && (record_shows_ours(record, place, *there) ||
                                              moved_ours.count(ascii_fold(place)) > 0);
                if (!proven) violated("deleted without proof", place);
                if (there) deleted.push_back(there->stamp);
            }
            return outcome;
        };
        watched.rename = [this, inner](const std::wstring& from, const std::wstring& to, const ownership& is_ours) {
            check_name(from);
            check_name(to);
            const bool taken = game.entry_at(to).has_value();
            const std::optional<disk_entry> there = game.entry_at(from);
            const disk_outcome outcome = inner.rename(from, to, is_ours);
            if (outcome == disk_outcome::done) {
                if (taken) violated("renamed over a file", to);
                if (there && (record_shows_ours(record, from, *there) || moved_ours.count(ascii_fold(from)) > 0)) {
                    moved_ours.insert(ascii_fold(to));
                }
            }
            return outcome;
        };
        watched.remove_folder = [this, inner](const std::wstring& place) {
            check_name(place);
            return inner.remove_folder(place);
        };
        return watched;
    }
};

// Every original file of the trial game is still there, or was deleted with
// the record's proof.
inline std::optional<std::string> originals_lost(const watched_game& watched) {
    for (const auto& [place, stamp] : trial_game().files) {
        bool found = false;
        for (const auto& [name, now] : watched.game.files) found |= now == stamp;
        for (const file_stamp& gone : watched.deleted) found |= gone == stamp;
        if (!found) return "an original's bytes are gone: " + to_wtf8(place);
    }
    return std::nullopt;
}

// The trial itself: recovery, then (if a patch is installed) the removal.
inline std::optional<std::string> try_journal(std::string_view text) {
    watched_game watched;
    watched.game.journal = std::string(text);
    watched.record = read_journal(text);
    watched.game.clock = 2'000'000'000'000;
    const journal_operations journal = watched.game.journal_ops();
    const disk_operations disk = watched.operations();
    try {
        const recovery_result recovered = recover_interrupted_run(fake_game_folder, journal, disk);
        if (recovered.outcome != recovery::not_undone && !installed_record(recovered.journal).empty()) {
            const install_record record = installed_record(recovered.journal);
            // The patch installed last: the one no other lies over.
            const run_plan plan = fake_removal_plan(watched.game, record,
                                                    record.patches.empty() ? std::string() : record.patches.back().name);
            live_run live = start_run(fake_game_folder, journal, disk, recovered.journal, plan, watched.game.clock);
            play_removal(watched.game, disk, live, plan);
        }
    } catch (const stopped_before_change&) {
        // Refused before any change: the checks below still hold.
    }
    if (watched.violation) return watched.violation;
    return originals_lost(watched);
}

}  // namespace journal_trial
