#pragma once
// What the player reads: the captions and texts of the boxes of the
// installer and of the remover. Everything below reports kinds and facts;
// only this says them in words.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/outcome.hpp"
#include "installer/deploy/removal_summary.hpp"

inline constexpr std::string_view caption_template = "{} patch installer";
inline constexpr std::string_view remover_caption_template = "{} patch remover";
inline constexpr std::string_view game_running_template = "Please close {} before installing the patch.";
inline constexpr std::string_view game_not_found_template = "This patch requires {}. Please install it first.";
// The remover's own: it removes, and has nothing to remove from a game it
// cannot find.
inline constexpr std::string_view remover_game_running_template = "Please close {} before removing the patch.";
inline constexpr std::string_view remover_game_not_found_template =
    "{} was not found on this computer, so there is nothing to remove the patch from.";
inline constexpr std::wstring_view patch_installed_text = L"Patch installed. Have fun ;)";

// What a player can do when a step fails, in plain words: the last line of
// its box.
inline constexpr wchar_t advice_download_again[] =
    L"The patch download is incomplete or damaged: download it again, or contact the patch's author.";
inline constexpr wchar_t advice_extract_first[] =
    L"The patch was started from inside its download. Extract all files of the download to a folder first (in "
    L"Windows, right-click the downloaded file and choose \"Extract All\"), then run the patch from that folder.";
inline constexpr wchar_t advice_restart_steam[] =
    L"Start Steam once so that it rewrites its files, then run the patch again.";
inline constexpr wchar_t advice_damaged_patch[] = L"The patch is damaged: contact its author.";
inline constexpr wchar_t advice_author[] = L"The patch does not fit this game: contact the patch's author.";
inline constexpr wchar_t advice_move_patch[] =
    L"Move the patch's folder closer to the root of its drive (for example to C:\\Patch), then run it again.";
inline constexpr wchar_t advice_shorter_game_folder[] =
    L"The game's folder is too deep for this patch: install the game in a shorter folder (such as C:\\Games), "
    L"or ask the patch's author for shorter names.";
inline constexpr wchar_t advice_game_folder[] =
    L"The game's folder cannot be used as it is registered: repair or reinstall the game, then run the patch "
    L"again.";
inline constexpr wchar_t advice_in_use[] =
    L"Close the program that uses this file (the game itself, its launcher, an overlay or a crash reporter), then "
    L"run the patch again.";
inline constexpr wchar_t advice_access[] =
    L"If the game is in a protected folder such as Program Files, right-click the patch and choose \"Run as "
    L"administrator\".";
inline constexpr wchar_t advice_retry[] = L"Run the patch again; if this keeps happening, restart Windows first.";
inline constexpr wchar_t advice_other_version[] =
    L"If the game was updated after the patch came out, ask the patch's author for a newer version of the patch; if "
    L"the game is older than the patch, update the game through Steam first.";
inline constexpr wchar_t advice_verify_game[] =
    L"Verify the game's files in Steam (in the game's Properties, Installed Files, \"Verify integrity of game "
    L"files\"), or reinstall the game, instead of removing the patch.";
inline constexpr wchar_t advice_damaged_journal[] =
    L"Keep the files whose names end in \".before-patch\": they are the game's original files. To get the game "
    L"back as it was, verify the game's files in Steam (in the game's Properties, Installed Files, \"Verify "
    L"integrity of game files\") or reinstall the game; after that, delete \"patch-journal.txt\" and those files "
    L"from the game folder, and run the patch again if you want it.";

// Caption of a failure box shown before config.json has given the game's name.
inline constexpr std::string_view fallback_caption = "Patch installer";

// Which program speaks: the boxes of the remover tell of a removal.
enum class program { installer, remover };

std::string fill_game_name(std::string_view pattern, std::string_view game_name);

// "512 bytes", "3.4 KB", "12.3 MB", "1.5 GB" (units of 1024). Round what is
// needed up and what is free down, so that a shortage never reads as none.
enum class rounding { up, down };
std::wstring describe_bytes(std::uint64_t bytes, rounding direction);

// The box for an error that ended the run before anything was changed: which
// step failed, the file involved (if any), the error's own message, that
// nothing was changed, and what the player can do.
// After an earlier, interrupted run was undone first, the game is not
// unchanged, and the box says so.
std::wstring run_failure_text(std::wstring_view step, std::wstring_view file, std::wstring_view error,
                              std::wstring_view advice, program speaker = program::installer,
                              bool earlier_run_undone = false);

// What a path's fault means, for a sentence such as "this path <what>".
std::wstring describe_path_fault(path_fault fault, std::size_t length, std::size_t limit);

// A check's problem in words: the error line of that box, and its advice.
std::wstring problem_error(const check_problem& problem);
std::wstring problem_advice(const check_problem& problem);

// Under Wine, the paragraph the not-found box adds: the Steam folders the
// Linux search looked in, the libraries Steam lists that could not be read,
// and what the player can do.
std::wstring linux_not_found_note(const std::vector<std::wstring>& roots_tried,
                                  const std::vector<std::wstring>& libraries_unreadable, std::string_view steam_id,
                                  std::string_view registry_key, program speaker);

// Whether a problem is a refusal, decided on purpose (the game is of another
// version, or has changed since the install; a link; a damaged journal),
// rather than a failure: its box says what was decided and why, names the
// file in a sentence, says what is true of the game now, and what to do.
bool is_refusal(check_problem_kind kind);
std::wstring refusal_text(const check_problem& problem, program speaker, bool earlier_run_undone = false);

// An error while reading one of Steam's files, said of `file` in a sentence,
// with the reader's own words in parentheses.
std::wstring steam_file_error(std::wstring_view file, std::wstring_view reader_words);

// Another run holds the game folder: this one stopped at once.
std::wstring another_run_text();

// The success box, with the files the run no longer needs but could not
// delete, if any; and, when the patch keeps no originals, that it cannot be
// removed later.
// A patch with a name is named.
std::wstring installed_text(const leftovers& left, bool originals_kept = true, const std::string& patch_name = {});

// The boxes of a copy that failed: undone, or not completely.
std::wstring copy_put_back_text(const change_failure& failure, const leftovers& left = {});
std::wstring copy_not_put_back_text(const change_failure& failure, const leftovers& left);

// The remover's boxes. The removal's box names the patch, says how many
// installs it took back when more than one patch without a name had been
// installed, whether the game's files had already been put back (by
// Steam), and which other patches stay installed.
std::wstring removed_text(const leftovers& left, const removal_summary& summary);
std::wstring removed_text(const leftovers& left);  // the one patch without a name, installed once
std::wstring removal_put_back_text(const change_failure& failure, const leftovers& left = {});
std::wstring removal_not_put_back_text(const change_failure& failure, const leftovers& left);
// After an interrupted run was undone, something was changed after all.
// `others`: the patches that are installed.
std::wstring not_installed_text(bool earlier_run_undone, const std::vector<patch_mention>& others);
std::wstring not_installed_text(bool earlier_run_undone = false);

// An earlier run was interrupted: what the next run's box adds when it was
// undone first, and the whole box when it could not be.
std::wstring with_recovery_note(std::wstring text);
// The files a run found where it worked but left as they are, since they
// are not recognisably the patch's; empty when there are none.
std::wstring not_ours_note(const leftovers& left);
std::wstring recovery_failed_text(const leftovers& left);
