// The two runs over one core: each prepares the game the same way, then
// installs or removes, and tells the player in one box.
#include "installer/run/windows/run.hpp"

#include <functional>

#include "installer/deploy/install_record.hpp"
#include "installer/deploy/windows/install.hpp"
#include "installer/deploy/windows/remove.hpp"
#include "installer/patch/windows/patch_files.hpp"
#include "installer/patch/windows/patch_pairs.hpp"
#include "installer/run/windows/run_steps.hpp"

namespace {

// The words of each way a change can end, for one program.
struct change_texts {
    // A std::function rather than a plain pointer, so the install text can carry the
    // kept-originals flag and patch name, and the removal text its summary.
    std::function<std::wstring(const leftovers&)> done;
    // tell_change dereferences result.failure before calling either of these, so a change_result
    // with a put_back or not_put_back status must carry a failure.
    std::wstring (*put_back)(const change_failure&, const leftovers&);
    std::wstring (*not_put_back)(const change_failure&, const leftovers&);
};

// Both values are captured by copy, so the text still works after the caller's request is gone.
change_texts install_texts(bool originals_kept, const std::string& patch_name) {
    return {[originals_kept, patch_name](const leftovers& left) {
                return installed_text(left, originals_kept, patch_name);
            },
            copy_put_back_text, copy_not_put_back_text};
}
change_texts removal_texts(const removal_summary& summary) {
    return {[summary](const leftovers& left) { return removed_text(left, summary); }, removal_put_back_text,
            removal_not_put_back_text};
}

// Each change status is turned into its text and exit status; any status other than done or
// put_back ends as not_put_back.
exit_status tell_change(const prepared_game& game, const change_result& result, const change_texts& texts) {
    switch (result.status) {
    case change_status::done:
        tell(game, texts.done(result.left));
        return exit_status::done;
    case change_status::put_back:
        tell(game, texts.put_back(*result.failure, result.left));
        return exit_status::copy_put_back;
    case change_status::not_put_back:
        break;
    }
    tell(game, texts.not_put_back(*result.failure, result.left));
    return exit_status::copy_not_put_back;
}

// Prepares the game, pairs the archive's patch files with their places in the game folder, and
// hands the request to install_patch with the journal and disk operations and the journal
// recovered at the start.
exit_status install_sequence(run_progress& progress) {
    // Stays run_failed unless prepare_game stops the run with a status of its own and returns
    // nothing.
    exit_status ended = exit_status::run_failed;
    std::optional<prepared_game> game = prepare_game(progress, ended);
    if (!game) return ended;

    // Each enter sets the step, advice and file that the error box shows if the next calls throw.
    progress.enter(L"listing the patch files", advice_download_again, game->archives_folder);
    const std::vector<patch_file> files = collect_patch_files(game->archives_folder);

    // A problem found here brings advice of its own; what is left is a patch
    // file that would land outside the game folder.
    progress.enter(L"checking the patch against the game folder", advice_damaged_patch, game->folder);
    install_request request;
    request.game_folder = game->folder;
    request.archives_folder = game->archives_folder;
    request.files = pair_patch_files(files, game->archives_folder);
    request.patch_name = game->config.patch_name;
    request.keep_originals = game->config.keep_originals;
    // Copies each expected place and its SHA-256 from the configuration into the request.
    for (const auto& [place, sha256] : game->config.expects) request.expects.push_back({place, sha256});
    return tell_change(*game, install_patch(request, game->journal_ops, game->disk, game->recovered.journal),
                       install_texts(request.keep_originals, request.patch_name));
}

// Removal only goes ahead when the record rebuilt from the recovered journal lists this patch.
exit_status remove_sequence(run_progress& progress) {
    exit_status ended = exit_status::run_failed;
    std::optional<prepared_game> game = prepare_game(progress, ended);
    if (!game) return ended;

    const std::string& patch = game->config.patch_name;
    const install_record record = installed_record(game->recovered.journal);
    if (!record.patch(patch)) {
        // The text says whether an interrupted run was just undone and what other_patches finds in
        // the record besides this patch.
        tell(*game, not_installed_text(game->recovered.outcome == recovery::undone, other_patches(record, patch)));
        return exit_status::nothing_to_remove;
    }
    // remove_patch works on the journal left by recovery, so removal starts from the folder as
    // recovery left it.
    progress.enter(L"checking the game folder", advice_retry, game->folder);
    const removal_outcome removal =
        remove_patch(game->folder, patch, game->journal_ops, game->disk, game->recovered.journal);
    return tell_change(*game, removal.change, removal_texts(removal.summary));
}

}  // namespace

// run_guarded turns anything the sequence throws into an error box and run_failed; the program
// value picks the words.
exit_status run_installer() { return run_guarded(program::installer, install_sequence); }

exit_status run_remover() { return run_guarded(program::remover, remove_sequence); }
