#include "installer/deploy/live_run.hpp"

#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/install_record.hpp"

namespace {

// Takes a run that is no more (its plan never whole, or put back) out of the
// journal: the whole file when it was the only run.
void forget_run(const journal_operations& journal, std::size_t begins_at, bool alone) {
    if (alone) {
        journal.remove();
    } else {
        journal.cut_back_to(begins_at);
    }
}

}  // namespace

std::wstring error_words(const std::exception& error) {
    if (auto journal = dynamic_cast<const journal_error*>(&error)) return journal->system_text();
    return from_wtf8(error.what()).value_or(L"an unknown error");
}

leftovers in_game_folder(const std::wstring& game_folder, const leftovers& left) {
    leftovers full;
    for (const std::wstring& place : left.not_restored) full.not_restored.push_back(paths::child(game_folder, place));
    for (const std::wstring& place : left.not_removed) full.not_removed.push_back(paths::child(game_folder, place));
    for (const std::wstring& place : left.not_ours) full.not_ours.push_back(paths::child(game_folder, place));
    full.journal_kept = left.journal_kept;
    return full;
}

live_run start_run(const std::wstring& game_folder, const journal_operations& journal, const disk_operations& disk,
                   const journal_contents& contents, const run_plan& plan, std::uint64_t started) {
    live_run live{game_folder, journal, disk, {}, contents.runs.empty()};
    live.run.plan = plan;
    live.run.started = started;
    live.run.started_here = true;
    if (plan.kind == run_kind::remove) {
        install_record after = installed_record(contents);
        apply_kept_run(after, live.run);
        live.removes_the_last_patch = after.empty();
    }
    return live;
}

std::optional<change_failure> write_plan(live_run& live) {
    try {
        const std::size_t size = live.journal.size();
        live.run.begins_at = size == 0 ? journal_header().size() : size;
        live.journal.append(plan_records(live.run.plan, live.run.started.value_or(0)));
        live.run.reached = run_stage::planned;
        return std::nullopt;
    } catch (const std::exception& error) {
        change_failure failure{failure_kind::journal_not_written, live.journal.path, 0, error_words(error)};
        try {
            // A plan cut short by the failure is no plan: it goes again.
            forget_run(live.journal, live.run.begins_at, live.alone);
        } catch (...) {
            // A torn plan is read as no plan at all by the next run.
        }
        return failure;
    }
}

void pass(live_run& live, run_stage stage) {
    live.journal.append(stage_record(live.run.plan.kind, stage));
    live.run.reached = stage;
}

leftovers undo_last_run(const std::wstring& game_folder, const journal_operations& journal,
                        const disk_operations& disk, const journal_run& run, bool alone) {
    leftovers left;
    try {
        left = undo_run(run, disk);
    } catch (...) {
        // Whatever the steps could not say: the journal stays, for the next run.
        left.journal_kept = true;
        return in_game_folder(game_folder, left);
    }
    if (left.empty()) {
        try {
            forget_run(journal, run.begins_at, alone);
        } catch (...) {
            // The game is as before the run, but the journal still tells of
            // it: the next run undoes it again, which changes nothing.
            left.journal_kept = true;
        }
    }
    // Otherwise the journal stays, for the next run to finish the job.
    return in_game_folder(game_folder, left);
}

change_result put_back(live_run& live, change_failure failure) {
    try {
        live.journal.append(putting_back_record());
        live.run.putting_back = true;
    } catch (...) {
        // The put-back is the same with or without that record.
    }
    const leftovers left = undo_last_run(live.game_folder, live.journal, live.disk, live.run, live.alone);
    return {status_after_put_back(left), std::move(failure), left};
}

change_result run_and_keep(live_run& live, const std::function<std::optional<change_failure>()>& stages) {
    if (std::optional<change_failure> failure = write_plan(live)) return {change_status::put_back, failure, {}};
    // The plan is on disk, flushed; nothing else has changed.
    try {
        if (std::optional<change_failure> failure = stages()) return put_back(live, *failure);
    } catch (const std::exception& error) {
        return put_back(live, {failure_kind::unexpected, {}, 0, error_words(error)});
    } catch (...) {
        return put_back(live, {failure_kind::unexpected});
    }
    return keep(live);
}

change_result keep(live_run& live) {
    try {
        pass(live, run_stage::kept);
    } catch (const std::exception& error) {
        return put_back(live, {failure_kind::journal_not_written, live.journal.path, 0, error_words(error)});
    }
    // Kept: from here on the run is finished, never put back.
    try {
        return {change_status::done, std::nullopt,
                in_game_folder(live.game_folder, tidy_kept_run(live.journal, live.disk, live.run,
                                                                    live.removes_the_last_patch))};
    } catch (...) {
        // What was not tidied up is tidied by the next run, which finds the run kept.
        return {change_status::done, std::nullopt, {}};
    }
}

leftovers tidy_kept_run(const journal_operations& journal, const disk_operations& disk, const journal_run& run,
                        bool nothing_installed_after) {
    leftovers left = finish_run(run, disk);
    if (!left.empty()) return left;  // the next run tidies again
    if (nothing_installed_after) {
        journal.remove();
    } else {
        journal.append(stage_record(run.plan.kind, run_stage::cleaned));
    }
    return left;
}
