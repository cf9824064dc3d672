/*
 * Carries a run from its start to a locked game folder, with any interrupted earlier run
 * recovered, and shows the player one box wherever it must stop. prepare_game goes through its
 * steps in order, calling run_progress::enter before each so that a thrown error can later be
 * described by step, file and advice. It stores the caption once the configuration is read and
 * sets ended at each early stop. run_guarded wraps a whole sequence and passes anything it throws,
 * with the progress, to report_failure, which picks an another-run, refusal or general failure
 * text. tell adds the recovery notes to a change's text.
 */
#include "installer/run/windows/run_steps.hpp"

#include <filesystem>

#include "common/file_presence.hpp"
#include "common/paths.hpp"
#include "common/windows/utf16.hpp"
#include "common/windows/wine_probe.hpp"
#include "installer/patch/config.hpp"
#include "installer/run/config_words.hpp"
#include "installer/run/opened_archive.hpp"
#include "installer/run/windows/message_box.hpp"
#include "installer/run/windows/module_path.hpp"
#include "installer/deploy/windows/game_files.hpp"
#include "installer/run/windows/process_check.hpp"
#include "locate/windows/registry_install.hpp"
#include "locate/linux_steam.hpp"
#include "locate/windows/linux_steam_search.hpp"
#include "locate/windows/steam_install.hpp"

namespace {

// Fills the game's name into the pattern, then converts the UTF-8 result to UTF-16.
std::wstring caption_for(const installer_config& config, std::string_view pattern) {
    return utf8_to_utf16(fill_game_name(pattern, config.game_name));
}

// error is null when what was thrown was no std::exception; the box then says "an unknown error"
// with the step's file and advice.
void report_failure(const run_progress& progress, const std::exception* error) {
    // Before the configuration has named the game there is no caption, so the fallback is used.
    const std::wstring caption = progress.caption.value_or(utf8_to_utf16(fallback_caption));
    std::wstring file = progress.file;
    std::wstring detail = L"an unknown error";
    std::wstring advice = progress.advice;
    // A check that stopped before any change carries its own problem, which replaces the step's
    // file, detail and advice.
    if (auto stopped = dynamic_cast<const stopped_before_change*>(error)) {
        const check_problem& problem = stopped->problem();
        // Another run holding the game, and refusals, get boxes of their own that leave out the
        // step's details.
        if (problem.kind == check_problem_kind::another_run) {
            show_message(another_run_text(), &caption);
            return;
        }
        if (is_refusal(problem.kind)) {
            show_message(refusal_text(problem, progress.speaker, progress.earlier_run_undone), &caption);
            return;
        }
        file = problem.file;
        detail = problem_error(problem);
        advice = problem_advice(problem);
    } else if (error) {
        detail = utf8_to_utf16(error->what());
        // The reader's own words say little to a player: what is wrong with
        // the Steam file comes first.
        if (progress.reading_steam_files && !file.empty()) detail = steam_file_error(file, detail);
        // A filesystem error names the path it failed on, which then replaces the step's file; an
        // empty path keeps the step's. The Steam-file wording above was already built from the
        // step's file.
        if (auto fs_error = dynamic_cast<const std::filesystem::filesystem_error*>(error)) {
            if (!fs_error->path1().empty()) file = fs_error->path1().wstring();
        }
    }
    // The box names the step and, when an earlier run was undone, says so too.
    show_message(run_failure_text(progress.step, file, detail, advice, progress.speaker, progress.earlier_run_undone),
                 &caption);
}

}  // namespace

std::optional<prepared_game> prepare_game(run_progress& progress, exit_status& ended) {
    prepared_game game;
    progress.enter(L"finding the installer's own folder", advice_move_patch);
    // The archives folder is looked for beside the running executable.
    const std::wstring own_folder = paths::parent(module_path());
    game.archives_folder = paths::join(own_folder, L"archives");

    // Started from inside the download, it has no "archives" beside it: a
    // download again would end the same way.
    const bool from_inside_download =
        is_opened_archive_folder(own_folder) && is_missing(std::filesystem::path(game.archives_folder));
    progress.enter(L"reading the configuration", from_inside_download ? advice_extract_first : advice_download_again,
                   config_file_path(game.archives_folder));
    game.config = load_config_or_explain(game.archives_folder);
    // Only the installer speaker gets the installer's caption and templates; any other speaker
    // gets the remover's.
    const bool installer = progress.speaker == program::installer;
    game.caption = caption_for(game.config, installer ? caption_template : remover_caption_template);
    // From here on, an error box carries the game's name in its title.
    progress.caption = game.caption;

    progress.enter(L"checking whether the game is running", advice_retry);
    // A running game stops the run, with status game_running, before the registry or the disk is
    // looked at.
    if (is_process_running(utf8_to_utf16(game.config.process_name))) {
        show_message(utf8_to_utf16(fill_game_name(installer ? game_running_template : remover_game_running_template,
                                                  game.config.game_name)),
                     &game.caption);
        ended = exit_status::game_running;
        return std::nullopt;
    }

    progress.enter(L"looking up the game's folder in the registry", advice_retry);
    // The registry is tried first; the Steam libraries are searched only when it gives no folder.
    std::optional<std::wstring> folder = find_registry_install(game.config);
    std::optional<linux_search_result> linux_search;
    if (!folder) {
        progress.enter(L"searching the Steam libraries for the game", advice_restart_steam);
        progress.reading_steam_files = true;
        // Under Wine, a Steam search that failed is not the end: the Linux
        // client's libraries are searched first, and only if they do not
        // hold the game does the run end as the Steam search did.
        std::exception_ptr steam_failure;
        try {
            // progress.file is passed in so that an error box can name the Steam file being read.
            folder = find_steam_install(game.config, &progress.file);
        } catch (...) {
            // Outside Wine, a failed Steam search ends the run through run_guarded, which reports
            // it as a Steam file error.
            if (!running_under_wine()) throw;
            steam_failure = std::current_exception();
        }
        // linux_search_applies is true only under Wine with no folder yet, so a Steam search that
        // found the game skips the Linux one.
        if (linux_search_applies(running_under_wine(), folder.has_value())) {
            linux_search = search_linux_steam(game.config);
            folder = linux_search->folder;
            // The Linux search's folder replaces the empty one; the saved Steam failure is
            // rethrown only when that search also gave none.
            if (!folder && steam_failure) std::rethrow_exception(steam_failure);
        }
        // Not reached when an error is thrown above; the flag then stays set, so report_failure
        // words the error as one of a Steam file.
        progress.reading_steam_files = false;
    }
    if (!folder) {
        std::wstring text = utf8_to_utf16(
            fill_game_name(installer ? game_not_found_template : remover_game_not_found_template, game.config.game_name));
        // Only a run that searched the Linux clients adds the roots tried and the unreadable
        // libraries to the box.
        if (linux_search) {
            text += linux_not_found_note(linux_search->roots_tried, linux_search->libraries_unreadable,
                                         game.config.steam_id, game.config.registry_key, progress.speaker);
        }
        // The installer's has no caption of its own: it shows the system's default title.
        show_message(text, installer ? nullptr : &game.caption);
        ended = exit_status::game_not_found;
        return std::nullopt;
    }
    game.folder = *folder;

    // One run at a time: before anything is looked at in the game folder.
    progress.enter(L"checking the patch against the game folder", advice_damaged_patch, game.folder);
    // The lock is taken before the journal and the disk operations, both of which work inside the
    // folder.
    game.lock = std::make_unique<game_lock>(take_game_lock(game.folder));
    game.journal = std::make_unique<journal_file>(game.folder);
    game.journal_ops = game.journal->operations();
    game.disk = game_folder_operations(game.folder);

    progress.enter(L"finishing an earlier run of a patch that was interrupted", advice_retry, game.journal->path());
    game.recovered = recover_interrupted_run(game.folder, game.journal_ops, game.disk);
    // An earlier run that could not be put back stops this one with copy_not_put_back, before
    // anything new is changed.
    if (game.recovered.outcome == recovery::not_undone) {
        show_message(recovery_failed_text(game.recovered.left), &game.caption);
        ended = exit_status::copy_not_put_back;
        return std::nullopt;
    }
    // Lets any later error box also tell that an earlier run was undone.
    progress.earlier_run_undone = game.recovered.outcome == recovery::undone;
    return game;
}

// Every change's text gets the recovery note when an earlier run was undone, then whatever
// not_ours_note says of the recovered leftovers.
void tell(const prepared_game& game, std::wstring text) {
    if (game.recovered.outcome == recovery::undone) text = with_recovery_note(std::move(text));
    text += not_ours_note(game.recovered.left);
    show_message(text, &game.caption);
}

// progress lives outside the try, so report_failure still sees the last step entered when sequence
// throws.
exit_status run_guarded(program speaker, const std::function<exit_status(run_progress&)>& sequence) {
    run_progress progress;
    progress.speaker = speaker;
    try {
        return sequence(progress);
    } catch (const std::exception& error) {
        // A failure while reporting is swallowed, so run_guarded does not throw; run_failed is
        // still returned.
        try {
            report_failure(progress, &error);
        } catch (...) {
            // Nothing more can be told; the status still says the run failed.
        }
    } catch (...) {
        try {
            report_failure(progress, nullptr);
        } catch (...) {
        }
    }
    return exit_status::run_failed;
}
