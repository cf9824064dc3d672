#pragma once
// The install and the removal as the Windows edge runs them
// (installer/deploy/windows/install.cpp, remove.cpp), played on a game in
// memory through the same live run and recovery: plan, write the plan down,
// set aside, copy (or restore), keep, tidy; or put back.
#include "installer/deploy/install_plan.hpp"
#include "installer/deploy/install_stages.hpp"
#include "installer/deploy/install_record.hpp"
#include "installer/deploy/live_run.hpp"
#include "installer/deploy/recover.hpp"
#include "installer/deploy/removal_plan.hpp"
#include "tests/installer/deploy/fake_game.hpp"

inline const std::wstring fake_game_folder = L"C:\\Games\\Sample";

// Every file the stages move is moved whatever it is: the checks before the
// first change have already opened it.
inline const ownership any_file = [](const disk_entry&) { return true; };

inline std::optional<change_failure> fake_set_aside(fake_game& game, const disk_operations& disk, const run_plan& plan) {
    for (const planned_file& file : plan.files) {
        if (file.aside.empty()) continue;
        if (disk.rename(file.place, file.aside, any_file) != disk_outcome::done) {
            return change_failure{failure_kind::set_aside_failed, file.place};
        }
    }
    (void)game;
    return std::nullopt;
}

// One shell copy: the folders on the way, then each file; the power may go
// while a file is half written.
inline void fake_copy(fake_game& game, const run_plan& plan) {
    for (const std::wstring& folder : plan.folders) {
        game.step();
        game.folders.insert(folder);
    }
    for (const planned_file& file : plan.files) {
        if (game.crash && game.crash->comes_now()) {
            game.make_file(file.place, {file.source_stamp.size / 2, game.clock + 1});
        }
        game.step();
        game.make_file(file.place, file.source_stamp);
    }
}

// What the shell and the verification say of the copy; by default, that it
// went well.
struct fake_copy_report {
    shell_report shell;
    verification verified;
};

inline change_result fake_install(fake_game& game, const journal_contents& contents, const install_request& request,
                                  const fake_copy_report& report = {}) {
    const install_record record = installed_record(contents);
    const install_plan plan = plan_install(request, record, game.survey(places_to_survey(request)), game.fold);
    const journal_operations journal = game.journal_ops();
    const disk_operations disk = game.operations();
    live_run live = start_run(fake_game_folder, journal, disk, contents, plan.run, game.clock);
    install_steps steps;
    steps.set_aside = [&] { return fake_set_aside(game, disk, plan.run); };
    steps.copy = [&] {
        fake_copy(game, plan.run);
        return report.shell;
    };
    steps.verify = [&] { return report.verified; };
    return run_and_keep(live, [&] { return set_aside_copy_verify(live, steps); });
}

// A removal's stages from its first change on: set the patch's files aside,
// give each original its place back.
inline change_result play_removal(fake_game& game, const disk_operations& disk, live_run& live,
                                  const run_plan& plan) {
    return run_and_keep(live, [&]() -> std::optional<change_failure> {
        if (auto failure = fake_set_aside(game, disk, plan)) return failure;
        pass(live, run_stage::set_aside);
        for (const planned_file& file : plan.files) {
            if (file.action != file_action::restore) continue;
            if (disk.rename(file.former, file.place, any_file) != disk_outcome::done) {
                return change_failure{failure_kind::restore_failed, file.former};
            }
        }
        pass(live, run_stage::copied);
        return std::nullopt;
    });
}

inline run_plan fake_removal_plan(const fake_game& game, const install_record& record, const std::string& patch = {}) {
    return plan_removal(fake_game_folder, record, patch, game.survey(places_to_survey(record, patch)), game.fold,
                        [&](const std::wstring& place, const std::wstring& other) { return game.same_bytes(place, other); });
}

inline change_result fake_remove(fake_game& game, const journal_contents& contents, const std::string& patch = {}) {
    const install_record record = installed_record(contents);
    const run_plan plan = fake_removal_plan(game, record, patch);
    const journal_operations journal = game.journal_ops();
    const disk_operations disk = game.operations();
    live_run live = start_run(fake_game_folder, journal, disk, contents, plan, game.clock);
    return play_removal(game, disk, live, plan);
}

inline recovery_result fake_recover(fake_game& game) {
    const journal_operations journal = game.journal_ops();
    const disk_operations disk = game.operations();
    return recover_interrupted_run(fake_game_folder, journal, disk);
}
