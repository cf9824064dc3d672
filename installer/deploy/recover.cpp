#include "installer/deploy/recover.hpp"

#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/install_record.hpp"
#include "installer/deploy/live_run.hpp"

recovery_result recover_interrupted_run(const std::wstring& game_folder, const journal_operations& journal,
                                        const disk_operations& disk) {
    recovery_result result;
    const std::string text = journal.read();
    result.journal = read_journal(text);
    journal_contents& contents = result.journal;
    if (!contents.readable) throw stopped_before_change({check_problem_kind::journal_unreadable, journal.path});
    if (contents.damaged) throw stopped_before_change({check_problem_kind::journal_damaged, journal.path});
    if (contents.runs.empty()) {
        // Torn before its first plan was complete: nothing had changed.
        if (!text.empty()) {
            try {
                journal.remove();
            } catch (...) {
            }
        }
        return result;
    }
    if (contents.sound_size < text.size()) {
        // A line torn by a power cut: gone before anything is written after it.
        try {
            journal.cut_back_to(contents.sound_size);
        } catch (const std::exception&) {
            result.left.journal_kept = true;
            result.outcome = recovery::not_undone;
            return result;
        }
    }
    const journal_run last = contents.runs.back();
    const bool alone = contents.runs.size() == 1;
    if (last.reached < run_stage::kept) {
        result.left = undo_last_run(game_folder, journal, disk, last, alone);
        if (!result.left.empty()) {
            result.outcome = recovery::not_undone;
            return result;
        }
        contents.runs.pop_back();
        // A plan that never reached the disk whole had changed nothing.
        result.outcome = last.reached == run_stage::planning ? recovery::nothing : recovery::undone;
        return result;
    }
    if (last.reached == run_stage::kept) {
        try {
            const bool nothing_installed = installed_record(contents).empty();
            const leftovers left = tidy_kept_run(journal, disk, last, nothing_installed);
            result.left.not_ours = in_game_folder(game_folder, left).not_ours;
            if (left.empty()) {
                if (nothing_installed) {
                    contents.runs.clear();
                } else {
                    contents.runs.back().reached = run_stage::cleaned;
                }
            }
        } catch (...) {
            // Left for a later run to tidy; the game itself is as the kept run made it.
        }
        result.outcome = recovery::finished;
    }
    return result;
}
