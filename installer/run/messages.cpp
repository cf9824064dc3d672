/*
 * Builds the words of the boxes that the installer and the remover show: success, a failed change
 * with or without the game folder put back, an interrupted earlier run, and problems with Steam's
 * files or folders. failure_cause turns a change_failure's kind into a clause, and failed_opening
 * frames that clause for the speaking program. The failure texts then append what leftovers holds,
 * through waiting_files and not_ours_note. Paths are shown with '\' only, at most five per list.
 * describe_bytes formats sizes in 1024-based units with one decimal.
 */
#include "installer/run/messages.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "common/ascii.hpp"
#include "common/format.hpp"
#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/journal_format.hpp"
#include "installer/deploy/set_aside_name.hpp"
#include "installer/run/patch_words.hpp"

namespace {

// A path as a box shows it: with one kind of separator, whatever mix the
// registry or Steam's files gave it. The log keeps it as it was.
std::wstring shown_path(std::wstring_view path) {
    std::wstring shown(path);
    // Only '/' is rewritten; a path without any '/' is shown exactly as given.
    std::replace(shown.begin(), shown.end(), L'/', L'\\');
    return shown;
}

// Up to five paths, one per line, and how many more there are.
std::wstring path_list(const std::vector<std::wstring>& paths) {
    constexpr std::size_t shown = 5;
    std::wstring list;
    // Each path starts a new line, so a list can follow the colon that ends the caller's sentence.
    for (std::size_t i = 0; i < paths.size() && i < shown; ++i) list += L"\n" + shown_path(paths[i]);
    // With seven paths, the first five are shown and then "and 2 more".
    if (paths.size() > shown) {
        list += format_template(L"\nand {} more", static_cast<std::uint32_t>(paths.size() - shown));
    }
    return list;
}

// Each kind gives a clause that failed_opening closes with a period; the kinds whose cause is the
// system's own words append system_text.
std::wstring failure_cause(const change_failure& failure) {
    switch (failure.kind) {
    case failure_kind::journal_not_written:
        return L"the journal of the run could not be written: " + failure.system_text;
    case failure_kind::set_aside_failed:
        return L"the original of this file could not be set aside: " + failure.system_text;
    case failure_kind::shell_failed:
        // The shell's result is shown as a hex number, not as system text.
        return format_template(L"Windows reported error {:#010x}", failure.shell_result);
    case failure_kind::shell_aborted:
        return L"it was cancelled, or a file was skipped";
    case failure_kind::not_arrived:
        return L"a file did not arrive complete";
    case failure_kind::out_of_room:
        // Rounded up, so the amount stated is never below what the patch needs.
        return format_template(L"the game's drive ran out of room (the patch needs {} there)",
                               std::wstring_view(describe_bytes(failure.needed, rounding::up)));
    case failure_kind::out_of_entries:
        return format_template(L"the game's drive ran out of room for new files and folders, though it may have "
                               L"free space (the patch makes {} of them there)",
                               std::wstring_view(std::to_wstring(failure.needed)));
    case failure_kind::restore_failed:
        return L"this original file could not get its name back: " + failure.system_text;
    case failure_kind::unexpected:
        break;
    }
    // unexpected, and any value that no case names, falls through to here: system_text if there is
    // one, else "an unknown error".
    return failure.system_text.empty() ? L"an unknown error" : failure.system_text;
}

std::wstring failed_opening(program speaker, const change_failure& failure) {
    const std::wstring cause = failure_cause(failure);
    // The installer's wording blames the copy; the remover's wording gives the cause alone.
    std::wstring text =
        speaker == program::installer
            ? format_template(L"The patch could not be installed, because the copy failed: {}.", std::wstring_view(cause))
            : format_template(L"The patch could not be removed: {}.", std::wstring_view(cause));
    // The file line appears only when the failure names a file.
    if (!failure.file.empty()) text += format_template(L"\n\nFile: {}", std::wstring_view(shown_path(failure.file)));
    return text;
}

// Names files wait under: originals first, then files of the patch.
std::wstring waiting_files(const leftovers& left) {
    std::vector<std::wstring> originals;
    std::vector<std::wstring> others;
    // Any path that contains original_suffix anywhere is an original and is listed first; every
    // other path goes to the second list.
    for (const std::wstring& path : left.not_restored) {
        (path.find(original_suffix) != std::wstring::npos ? originals : others).push_back(path);
    }
    std::wstring text;
    if (!originals.empty()) {
        text += format_template(
            L"\n\nYour original files are safe beside the game's files, with \"{}\" added to their names:",
            original_suffix);
        text += path_list(originals);
    }
    if (!others.empty()) {
        text += format_template(L"\n\nThese files of the patch wait beside their places, with \"{}\" added to their "
                                L"names:",
                                passing_suffix);
        text += path_list(others);
    }
    // Each block is added only when its list is non-empty. With every list empty and journal_kept
    // false, the result is only what not_ours_note gives, which may be empty.
    if (!left.not_removed.empty()) {
        text += L"\n\nThese files or folders of the patch could not be removed:";
        text += path_list(left.not_removed);
    }
    if (left.journal_kept) {
        text += format_template(L"\n\nThe patch's journal, \"{}\" in the game folder, could not be updated.",
                                std::wstring_view(journal_file_name));
    }
    return text + not_ours_note(left);
}

// Shared ending for a copy that could not be put back and for a failed recovery.
constexpr wchar_t run_again_to_finish[] =
    L"\n\nClose every program that may use the game's files, then run the patch again: it first puts back what "
    L"is left, as it was before.";

}  // namespace

std::string fill_game_name(std::string_view pattern, std::string_view game_name) {
    return format_template(pattern, game_name);
}

std::wstring describe_bytes(std::uint64_t bytes, rounding direction) {
    // Below 1024 the exact count is shown, and the cast loses nothing there.
    if (bytes < 1024) return format_template(L"{} bytes", static_cast<std::uint32_t>(bytes));
    static constexpr std::array<const wchar_t*, 4> units = {L"KB", L"MB", L"GB", L"TB"};
    std::uint64_t unit = 1024;
    std::size_t index = 0;
    // The unit grows while the next one fits at least once, stopping at TB: 5,000,000 bytes
    // reaches 1,048,576, so it is shown in MB.
    while (index + 1 < units.size() && bytes >= unit * 1024) {
        unit *= 1024;
        ++index;
    }
    // One decimal through integer tenths. 50,000,000 / 1,048,576 gives 47, so rounding down shows
    // "4.7 MB"; adding 1,048,575 first gives 48, so rounding up shows "4.8 MB".
    const std::uint64_t tenths = (bytes * 10 + (direction == rounding::up ? unit - 1 : 0)) / unit;
    return std::to_wstring(tenths / 10) + L"." + std::to_wstring(tenths % 10) + L" " + units[index];
}

std::wstring run_failure_text(std::wstring_view step, std::wstring_view file, std::wstring_view error,
                              std::wstring_view advice, program speaker, bool earlier_run_undone) {
    std::wstring text = format_template(L"The patch could not be {}: {} failed.",
                                        std::wstring_view(speaker == program::installer ? L"installed" : L"removed"), step);
    // As in failed_opening, the File line appears only for a named file; the Error line always
    // appears.
    if (!file.empty()) text += format_template(L"\n\nFile: {}", std::wstring_view(shown_path(file)));
    text += format_template(L"\n\nError: {}", error);
    // After an undone earlier run, the text does not call the game unchanged, because that
    // recovery changed it, and the recovery note is appended at the end.
    if (earlier_run_undone) {
        text += speaker == program::installer ? L"\n\nNothing was copied." : L"\n\nNothing else was changed.";
    } else {
        text += speaker == program::installer ? L"\n\nNothing was copied; the game is unchanged."
                                              : L"\n\nNothing was changed; the game is as it was.";
    }
    // Advice, when given, becomes its own paragraph, placed before any recovery note.
    if (!advice.empty()) text += format_template(L"\n\n{}", advice);
    return earlier_run_undone ? with_recovery_note(std::move(text)) : text;
}

std::wstring another_run_text() {
    return L"Another patch run is working on this game right now, so this one changed nothing.\n\nWait until the "
           L"other run has finished and shown its message, then run the patch again if you still need to.";
}

std::wstring installed_text(const leftovers& left, bool originals_kept, const std::string& patch_name) {
    // Without a patch name the generic text is used; a given name is shown through
    // quoted_patch_name.
    std::wstring text = patch_name.empty() ? std::wstring(patch_installed_text)
                                           : L"Patch " + quoted_patch_name(patch_name) + L" installed. Have fun ;)";
    // Added only when the originals were not kept, because then a removal has nothing to restore.
    if (!originals_kept) {
        text += L"\n\nThis patch cannot be removed later: its author chose not to keep the game's files it replaced, "
                L"so there is nothing to put back. To undo it, verify the game's files in Steam.";
    }
    // Files the patch no longer needs but could not delete are listed for the player to remove.
    if (!left.not_removed.empty()) {
        text += L"\n\nThese files, which the patch no longer needs, could not be removed; you may delete them:";
        text += path_list(left.not_removed);
    }
    return text + not_ours_note(left);
}

std::wstring copy_put_back_text(const change_failure& failure, const leftovers& left) {
    // Here not_ours_note comes before the put-back sentence; in the not-put-back texts it comes at
    // the end of waiting_files' lists.
    return failed_opening(program::installer, failure) + not_ours_note(left) +
           L"\n\nThe game folder is as it was before: what the patch had copied was removed, and every file it "
           L"replaced was put back.\n\nRun the patch again once the cause is removed: make sure the game's drive has "
           L"room and that no other program uses the game's files.";
}

std::wstring copy_not_put_back_text(const change_failure& failure, const leftovers& left) {
    return failed_opening(program::installer, failure) + L"\n\nThe game folder could not be put back as it was." +
           waiting_files(left) + run_again_to_finish;
}

std::wstring removed_text(const leftovers& left, const removal_summary& summary) {
    const std::string& name = summary.patch;
    // An empty patch name is spoken of as the patch, without any quoted name.
    std::wstring text = name.empty() ? std::wstring(L"Patch removed") : L"Patch " + quoted_patch_name(name) + L" removed";
    // others_stay narrows the claim to the files this patch changed, since other patches still
    // hold the rest.
    const bool others_stay = !summary.still_installed.empty();
    // The replaced > 0 guard keeps 0 == 0 out of this branch. replaced 3 with already_restored 3
    // takes it; 3 with 1 takes the other branch, which adds "1 of its files".
    if (summary.replaced > 0 && summary.already_restored == summary.replaced) {
        text += L": the game's files had already been restored (by Steam's \"Verify integrity of game files\", for "
                L"example), so the copies of the originals that the patch had kept were cleaned up.";
        text += others_stay ? L" The files the patch had changed are as they were before it was installed."
                            : L" The game's files are as they were before the patch was installed.";
    } else {
        text += others_stay ? L": the files it had changed are as they were before it was installed."
                            : L": the game's files are as they were before the patch was installed.";
        if (summary.already_restored > 0) {
            text += format_template(L"\n\n{} of its files had already been restored (by Steam, for example); the "
                                    L"copies of their originals that the patch had kept were cleaned up.",
                                    static_cast<std::uint32_t>(summary.already_restored));
        }
    }
    // Unnamed patches share one identity, so a single removal can take back several installs; the
    // count is mentioned only when it is above one.
    if (name.empty() && summary.installs > 1) {
        text += format_template(L"\n\nPatches without a name count as one patch: this took back all {} installs of "
                                L"such patches on this game.",
                                static_cast<std::uint32_t>(summary.installs));
    }
    if (others_stay) text += L"\n\nThese patches stay installed: " + patch_list(summary.still_installed) + L".";
    if (!left.not_removed.empty()) {
        text += L"\n\nThese files of the patch could not be deleted; you may delete them:";
        text += path_list(left.not_removed);
    }
    return text + not_ours_note(left);
}

std::wstring removed_text(const leftovers& left) { return removed_text(left, removal_summary{}); }

std::wstring removal_put_back_text(const change_failure& failure, const leftovers& left) {
    return failed_opening(program::remover, failure) + not_ours_note(left) +
           L"\n\nThe game folder is as it was before: the patch is still installed.\n\nRun the remover again once "
           L"the cause is removed: make sure that no other program uses the game's files.";
}

std::wstring removal_not_put_back_text(const change_failure& failure, const leftovers& left) {
    // The closing advice differs from run_again_to_finish: the remover first puts back what is
    // left, then removes the patch.
    return failed_opening(program::remover, failure) +
           L"\n\nThe game folder could not be put back as it was before the removal began." + waiting_files(left) +
           L"\n\nClose every program that may use the game's files, then run the remover again: it first puts back "
           L"what is left, then removes the patch.";
}

std::wstring not_installed_text(bool earlier_run_undone, const std::vector<patch_mention>& others) {
    std::wstring text = L"This patch is not installed in the game's folder, so there is nothing to remove.";
    if (!others.empty()) {
        text += L" Other patches are installed, and stay so: " + patch_list(others) +
                L"; each is removed by its own remover.";
    }
    // The last line depends on whether an earlier run's changes were undone first.
    return text + (earlier_run_undone ? L"\n\nNothing else was changed." : L"\n\nNothing was changed.");
}

std::wstring not_installed_text(bool earlier_run_undone) { return not_installed_text(earlier_run_undone, {}); }

std::wstring not_ours_note(const leftovers& left) {
    // Empty when nothing was left alone, so every caller can append it unconditionally.
    if (left.not_ours.empty()) return {};
    return L"\n\nThese files or folders were not made by the patch (or are links), so they were left as they are:" +
           path_list(left.not_ours);
}

std::wstring with_recovery_note(std::wstring text) {
    return text + L"\n\nAn earlier run of a patch on this game had been interrupted; what it had changed was undone "
                  L"first.";
}

std::wstring recovery_failed_text(const leftovers& left) {
    // Ends with the waiting files and the same advice as a copy left half done.
    return L"An earlier run of a patch on this game had been interrupted, and what it had changed could not be put "
           L"back completely, so nothing more was done." +
           waiting_files(left) + run_again_to_finish;
}

std::wstring steam_file_error(std::wstring_view file, std::wstring_view reader_words) {
    // The file name alone, compared while ignoring ASCII case, picks the description; any other
    // file gets the general one.
    const std::wstring_view name = paths::file_name(file);
    const wchar_t* what = L"this file is not in the form Steam writes it";
    if (equals_ignoring_ascii_case(name, L"libraryfolders.vdf")) {
        what = L"this file is not a list of Steam libraries in the form Steam writes it";
    } else if (equals_ignoring_ascii_case(name.substr(0, 12), L"appmanifest_")) {
        what = L"this file is not a game manifest in the form Steam writes it";
    }
    return format_template(L"{} ({})", std::wstring_view(what), reader_words);
}

std::wstring linux_not_found_note(const std::vector<std::wstring>& roots_tried,
                                  const std::vector<std::wstring>& libraries_unreadable, std::string_view steam_id,
                                  std::string_view registry_key, program speaker) {
    // Every sentence goes into one paragraph that starts with a blank line, so the note can follow
    // another text directly.
    std::wstring text = L"\n\nUnder Linux or on a Steam Deck, ";
    if (roots_tried.empty()) {
        text += L"no Steam folder was found.";
    } else {
        text += L"the patch looked for the game in these Steam folders:";
        for (const std::wstring& root : roots_tried) text += L" " + shown_path(root) + L";";
        // roots_tried is non-empty here, so the last character is the final ';', which is turned
        // into a full stop.
        text.back() = L'.';
    }
    if (!libraries_unreadable.empty()) {
        text += L" Steam lists these libraries, but they cannot be read (the Steam Linux Runtime may hide them):";
        for (const std::wstring& library : libraries_unreadable) text += L" " + shown_path(library) + L";";
        // The same holds here: the list is non-empty, so back() is its last ';'.
        text.back() = L'.';
    }
    // A steam_id or registry_key that is not valid WTF-8 is shown as empty, through value_or.
    text += format_template(L" Run the patch with \"protontricks-launch --appid {} {}\", or add the game's folder as "
                            L"\"InstallPath\" under HKEY_CURRENT_USER\\Software\\Wavelorn\\{} (the README says how).",
                            std::wstring_view(from_wtf8(steam_id).value_or(L"")),
                            std::wstring_view(speaker == program::installer ? L"patch_installer.exe" : L"patch_remove.exe"),
                            std::wstring_view(from_wtf8(registry_key).value_or(L"")));
    return text;
}
