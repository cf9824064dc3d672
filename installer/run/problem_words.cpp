// A check's problem, found before the first change, in a player's words.
#include <optional>

#include "common/format.hpp"
#include "installer/deploy/set_aside_name.hpp"
#include "installer/run/messages.hpp"
#include "installer/run/patch_words.hpp"

// Completes a sentence that begins "this path"; only too_long uses length and limit, so a path of
// 300 characters against a limit of 260 reads "is too long for the Windows copy: 300 characters,
// where 260 is the most". Both numbers are narrowed to 32 bits for format_template.
std::wstring describe_path_fault(path_fault fault, std::size_t length, std::size_t limit) {
    switch (fault) {
    case path_fault::none:
        return L"is fine";
    case path_fault::too_long:
        return format_template(L"is too long for the Windows copy: {} characters, where {} is the most",
                               static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(limit));
    case path_fault::device_form:
        return L"is written in the \\\\?\\ device form, which the Windows copy cannot take";
    case path_fault::control_character:
        return L"holds a control character, which Windows does not allow in file names";
    case path_fault::forbidden_character:
        return L"holds one of the characters * ? < > \" |, which Windows does not allow in file names";
    case path_fault::misplaced_colon:
        return L"holds a colon that is not part of a drive letter, which Windows does not allow in file names";
    case path_fault::reserved_name:
        return L"holds a name that Windows keeps for a device (such as CON, NUL, COM1 or LPT1)";
    case path_fault::trailing_dot_or_space:
        return L"holds a name that ends in a dot or a blank, which Windows would drop";
    }
    // Reached only for a value outside the enumerators, since every named fault returns above; the
    // switch has no default, so a compiler that checks switch coverage can flag a fault added to
    // path_fault without a sentence here.
    return L"cannot be used";
}

namespace {

// The four kinds whose error is the path's fault itself; problem_error answers them before its
// switch, and problem_advice chooses their advice by kind and by whether the fault is too_long.
bool is_path_kind(check_problem_kind kind) {
    return kind == check_problem_kind::game_folder_path || kind == check_problem_kind::source_path ||
           kind == check_problem_kind::destination_path || kind == check_problem_kind::created_folder_path;
}

}  // namespace

// Builds the error line of a check's box. Each sentence says "this file", "this folder" or "this
// path" instead of naming it, so the box that shows the line must give the name beside it;
// refusal_reason below is the variant that names the file inside the sentence.
std::wstring problem_error(const check_problem& p) {
    if (is_path_kind(p.kind)) return L"this path " + describe_path_fault(p.fault, p.length, p.limit);
    switch (p.kind) {
    case check_problem_kind::another_run:
        return L"another patch run is working on this game";
    case check_problem_kind::game_folder_missing:
        return L"this game folder does not exist";
    case check_problem_kind::same_place_twice:
        return L"two files of the patch would be copied to this same place";
    case check_problem_kind::patch_into_itself:
        return L"this file is one of the patch's own files: the game folder is the patch's folder";
    case check_problem_kind::game_folder_in_patch:
        return L"this game folder is the patch's own folder \"archives\", or lies inside it, so the patch would be "
               L"copied onto itself";
    case check_problem_kind::reserved_name:
        return L"this file of the patch has the name under which the installer keeps its journal in the game folder";
    // system_text carries the system's own message and is appended after the colon unchanged, as
    // in the other kinds that end in a colon.
    case check_problem_kind::folder_cannot_be_checked:
        return L"this folder cannot be checked: " + p.system_text;
    case check_problem_kind::file_where_folder_needed:
        return L"this is a file in the game, where the patch needs a folder of that name";
    case check_problem_kind::folder_where_file_needed:
        return L"this is a folder in the game, where the patch has a file of that name";
    case check_problem_kind::file_cannot_be_checked:
        return L"this file cannot be checked: " + p.system_text;
    case check_problem_kind::case_twins:
        // other_file names the second of the two entries; "this" is the file the box names.
        return format_template(L"the game folder holds both this and {}, whose names differ only in case, so the "
                               L"copy could replace either of them",
                               std::wstring_view(p.other_file));
    case check_problem_kind::in_use:
        return L"this file is in use by another program, so it cannot be replaced";
    case check_problem_kind::access_denied:
        return L"this file cannot be replaced: Windows denies access to it";
    case check_problem_kind::cannot_be_replaced:
        return L"this file cannot be replaced: " + p.system_text;
    case check_problem_kind::folder_not_writable:
        return L"no new file can be made in this folder: " + p.system_text;
    case check_problem_kind::set_aside_names_taken:
        // The count and the suffix come from set_aside_name.hpp, so the sentence follows whatever
        // limit the set-aside naming uses; the advice for this kind names the same suffix with and
        // without a "-<number>" ending.
        return format_template(L"the original of this file cannot be set aside: all {} names for it, from \"{}\" on, "
                               L"are taken by files that earlier runs of a patch left behind",
                               static_cast<std::uint32_t>(max_set_aside_attempts), original_suffix);
    case check_problem_kind::source_in_use:
        return L"this patch file is in use by another program, so it cannot be copied";
    case check_problem_kind::source_unreadable:
        return L"this patch file cannot be read: " + p.system_text;
    case check_problem_kind::source_not_a_file:
        return L"this patch file is no ordinary file (it is a pipe, a socket or a device), so it cannot be copied";
    case check_problem_kind::free_space_unreadable:
        return L"the free space on the game's drive cannot be read: " + p.system_text;
    case check_problem_kind::not_enough_space:
        // Needed space is rounded up and free space down: with 1,100,000 bytes needed and
        // 1,090,000 free, rounding both to the nearest tenth of a MB would show 1.0 MB twice,
        // while these directions show 1.1 MB needed against 1.0 MB free.
        return L"there is not enough free space on the game's drive: the patch needs " +
               describe_bytes(p.needed, rounding::up) + L", and " + describe_bytes(p.available, rounding::down) +
               L" are free";
    case check_problem_kind::journal_unreadable:
        return L"the game folder holds a patch journal of a kind this program cannot read: a newer version of the "
               L"patch installer wrote it";
    // missing tells a file that is absent from one that differs; count is the number of differing
    // files, added only above one, so count 3 appends " (3 files differ from those the patch was
    // made for)".
    case check_problem_kind::other_version: {
        std::wstring text = p.missing ? L"this patch was made for another version of the game: this file, which the "
                                        L"patch was made to replace, is not in the game folder"
                                      : L"this patch was made for another version of the game: this file is not the "
                                        L"one the patch was made for";
        if (p.count > 1) {
            text += format_template(L" ({} files differ from those the patch was made for)",
                                    static_cast<std::uint32_t>(p.count));
        }
        return text;
    }
    case check_problem_kind::originals_discarded:
        return L"this patch was installed without keeping the game's original files (its author turned that off), "
               L"so it cannot be removed";
    case check_problem_kind::game_changed:
        return L"this file is not as the patch left it: the game has changed since the patch was installed (an "
               L"update, or another mod)";
    case check_problem_kind::later_patch:
        // patch_title turns an empty p.patch into "the patch without a name", and any other name
        // into the quoted name.
        return L"this file was written again by " + patch_title(p.patch) + L", which was installed later";
    case check_problem_kind::original_missing:
        return L"the original file that the patch set aside here is gone, so it cannot be put back";
    case check_problem_kind::original_changed:
        return L"the original file that the patch set aside here has changed since (it was replaced, or swapped for "
               L"a link), so it cannot be put back as it was";
    case check_problem_kind::journal_damaged:
        return L"the patch journal in the game folder was damaged or changed by another program, so what it says "
               L"cannot be trusted";
    case check_problem_kind::linked_file:
        return L"this file is a link to a file elsewhere (as some mod managers make them), and a patch never moves, "
               L"writes or deletes a file through a link";
    case check_problem_kind::place_not_free:
        return L"the patch adds this file, but a link (or another entry Windows does not show) already has its name, "
               L"and a patch never writes through a link";
    case check_problem_kind::game_folder_path:
    case check_problem_kind::source_path:
    case check_problem_kind::destination_path:
    case check_problem_kind::created_folder_path:
        break;  // said above, with the path's fault
    }
    // Reached only for a kind outside the enumerators: the path kinds returned before the switch,
    // and every other case returns inside it.
    return L"this path " + describe_path_fault(p.fault, p.length, p.limit);
}

// Picks the last line of the box for the same problem that problem_error describes. Most kinds
// share one of the advice constants from messages.hpp; a few get a sentence of their own.
std::wstring problem_advice(const check_problem& p) {
    // Read only by the source and destination path cases, where a path that is merely too long is
    // the player's to shorten, while any other fault lies in the patch's own names.
    const bool too_long = p.fault == path_fault::too_long;
    switch (p.kind) {
    case check_problem_kind::game_folder_path:
    case check_problem_kind::game_folder_missing:
    case check_problem_kind::patch_into_itself:
    case check_problem_kind::game_folder_in_patch:
        // Here the registered game folder itself is at fault, whatever the path's fault, so these
        // four kinds get the advice to repair or reinstall the game.
        return advice_game_folder;
    // A too_long source path is cured by moving the patch's folder and a too_long destination by a
    // shorter game folder; any other fault of either goes to the patch's author.
    case check_problem_kind::source_path:
        return too_long ? advice_move_patch : advice_author;
    case check_problem_kind::destination_path:
    case check_problem_kind::created_folder_path:
        return too_long ? advice_shorter_game_folder : advice_author;
    case check_problem_kind::same_place_twice:
    case check_problem_kind::reserved_name:
    case check_problem_kind::file_where_folder_needed:
    case check_problem_kind::folder_where_file_needed:
        return advice_author;
    case check_problem_kind::case_twins:
        return L"Keep the one of the two that the game uses and move the other out of the game folder (or verify the "
               L"game's files in Steam), then run the patch again.";
    case check_problem_kind::in_use:
        return advice_in_use;
    case check_problem_kind::access_denied:
    case check_problem_kind::folder_not_writable:
        return advice_access;
    case check_problem_kind::set_aside_names_taken:
        return format_template(L"Move the files whose names end in \"{}\" or \"{}-<number>\" out of the game folder "
                               L"(keep them until the game works), then run the patch again.",
                               original_suffix, original_suffix);
    case check_problem_kind::source_in_use:
        return L"Close the program that uses this file (an editor, an archive program, or a virus scan of the "
               L"download), then run the patch again.";
    case check_problem_kind::source_unreadable:
    case check_problem_kind::source_not_a_file:
        return advice_download_again;
    case check_problem_kind::not_enough_space:
        return L"Free up space on that drive, then run the patch again.";
    case check_problem_kind::other_version:
        return advice_other_version;
    case check_problem_kind::journal_unreadable:
        return L"Run the newest version of this patch, or of its remover, on this game.";
    case check_problem_kind::originals_discarded:
    case check_problem_kind::original_missing:
    case check_problem_kind::original_changed:
        return advice_verify_game;
    case check_problem_kind::game_changed:
        // Never round in a circle: verifying puts back what the game has,
        // and the remover then finds the original and cleans up.
        return p.added ? L"If you want to keep that file, move it out of the game folder; then run the remover again."
                       : L"Verify the game's files in Steam (in the game's Properties, Installed Files, \"Verify "
                         L"integrity of game files\"), then run the remover again: it cleans up what the patch left. "
                         L"If the game was updated since the patch was installed, so that the file stays changed, "
                         L"install the patch again (it takes the updated file as the original), then remove it.";
    // Names the later patch by patch_title, so a later patch without a name reads "Remove the
    // patch without a name first ...".
    case check_problem_kind::later_patch:
        return format_template(L"Remove {} first with its own remover (patches that share files come off in the "
                               L"reverse order they were installed), then run this one again.",
                               std::wstring_view(patch_title(p.patch)));
    case check_problem_kind::journal_damaged:
        return advice_damaged_journal;
    case check_problem_kind::linked_file:
    case check_problem_kind::place_not_free:
        return L"Undo the link with the program that made it (in a mod manager, undeploy or purge its mods), or put "
               L"the file itself in its place, then run the patch again.";
    // These kinds have no advice of their own and fall through to advice_retry after the switch,
    // which also serves a kind outside the enumerators.
    case check_problem_kind::another_run:
    case check_problem_kind::folder_cannot_be_checked:
    case check_problem_kind::file_cannot_be_checked:
    case check_problem_kind::cannot_be_replaced:
    case check_problem_kind::free_space_unreadable:
        break;
    }
    return advice_retry;
}

namespace {

// Why a refusal was decided, with its file named in the sentence; none for
// a problem that is no refusal.
std::optional<std::wstring> refusal_reason(const check_problem& p) {
    // A view of p.file, valid while p is, shared by every case that names the file.
    const std::wstring_view file(p.file);
    // Each refusal kind returns a sentence in every branch, whatever its other fields hold, which
    // is what lets is_refusal judge from the kind alone.
    switch (p.kind) {
    case check_problem_kind::other_version: {
        std::wstring text =
            p.missing ? format_template(L"it was made for another version of the game: {}, which it replaces, is not in "
                                        L"the game folder",
                                        file)
                      : format_template(L"it was made for another version of the game: {} is not the file it expects",
                                        file);
        // As in problem_error, count shows only above one: count 2 appends " (2 files differ in
        // all)".
        if (p.count > 1) text += format_template(L" ({} files differ in all)", static_cast<std::uint32_t>(p.count));
        return text;
    }
    case check_problem_kind::originals_discarded:
        return format_template(L"it was installed without keeping the game's original files (its author chose that), "
                               L"so {} and the other files it replaced cannot be given back",
                               file);
    case check_problem_kind::game_changed:
        // For a file the patch added, a change means it is no longer the patch's file; a replaced
        // file is instead neither as the patch left it nor the original.
        if (p.added) {
            return format_template(L"{}, which the patch added, has changed since it was installed, so it is not the "
                                   L"patch's file any more",
                                   file);
        }
        return format_template(L"the game has changed since the patch was installed (an update, or another mod): {} "
                               L"is neither as the patch left it nor the original",
                               file);
    case check_problem_kind::later_patch:
        return format_template(L"{} was written again by {}, which was installed after this patch", file,
                               std::wstring_view(patch_title(p.patch)));
    case check_problem_kind::original_missing:
        return format_template(L"the original file {}, which the patch set aside, is gone, so it cannot be put back",
                               file);
    case check_problem_kind::original_changed:
        return format_template(L"the original file {}, which the patch set aside, has changed since (it was replaced, "
                               L"or swapped for a link), so it cannot be put back as it was",
                               file);
    case check_problem_kind::journal_damaged:
        return format_template(L"the patch's journal {} was damaged or changed by another program, so what it says "
                               L"cannot be trusted",
                               file);
    case check_problem_kind::linked_file:
        return format_template(L"{} is a link to a file elsewhere (as some mod managers make them), and a patch never "
                               L"moves, writes or deletes a file through a link",
                               file);
    case check_problem_kind::place_not_free:
        return format_template(L"the patch adds {}, but a link (or another entry Windows does not show) already has "
                               L"that name, and a patch never writes through a link",
                               file);
    // Every other kind is listed without a default, so these fall to nullopt and refusal_text
    // falls back to problem_error for them.
    case check_problem_kind::another_run:  // a box of its own
    case check_problem_kind::game_folder_missing:
    case check_problem_kind::game_folder_path:
    case check_problem_kind::source_path:
    case check_problem_kind::destination_path:
    case check_problem_kind::created_folder_path:
    case check_problem_kind::same_place_twice:
    case check_problem_kind::patch_into_itself:
    case check_problem_kind::game_folder_in_patch:
    case check_problem_kind::reserved_name:
    case check_problem_kind::folder_cannot_be_checked:
    case check_problem_kind::file_where_folder_needed:
    case check_problem_kind::folder_where_file_needed:
    case check_problem_kind::file_cannot_be_checked:
    case check_problem_kind::case_twins:
    case check_problem_kind::in_use:
    case check_problem_kind::access_denied:
    case check_problem_kind::cannot_be_replaced:
    case check_problem_kind::folder_not_writable:
    case check_problem_kind::set_aside_names_taken:
    case check_problem_kind::source_in_use:
    case check_problem_kind::source_unreadable:
    case check_problem_kind::source_not_a_file:
    case check_problem_kind::free_space_unreadable:
    case check_problem_kind::not_enough_space:
    case check_problem_kind::journal_unreadable:
        break;
    }
    return std::nullopt;
}

}  // namespace

// Builds a check_problem with only its kind set and the other members left to their defaults; that
// suffices because refusal_reason's choice between a sentence and nullopt depends on the kind
// alone.
bool is_refusal(check_problem_kind kind) { return refusal_reason({kind}).has_value(); }

// For the installer, an other_version problem with file game.exe, missing false and count 1, and
// no earlier run undone, gives "The patch was not installed: it was made for another version of
// the game: game.exe is not the file it expects." then "The game is unchanged; nothing was
// copied." then advice_other_version, separated by blank lines.
std::wstring refusal_text(const check_problem& problem, program speaker, bool earlier_run_undone) {
    const bool installer = speaker == program::installer;
    std::wstring text = format_template(L"The patch was not {}: {}.", std::wstring_view(installer ? L"installed" : L"removed"),
                                        std::wstring_view(refusal_reason(problem).value_or(problem_error(problem))));
    // When an interrupted earlier run was undone first, that undo changed files, so the claim that
    // the game is unchanged is dropped and only this run's own copying or changing is denied.
    if (installer) {
        text += earlier_run_undone ? L"\n\nNothing was copied." : L"\n\nThe game is unchanged; nothing was copied.";
    } else {
        text += earlier_run_undone ? L"\n\nThe patch is still installed; nothing else was changed."
                                   : L"\n\nThe patch is still installed; nothing was changed.";
    }
    text += L"\n\n" + problem_advice(problem);
    // with_recovery_note adds the paragraph about the undone earlier run; without one the text is
    // returned as it is.
    return earlier_run_undone ? with_recovery_note(std::move(text)) : text;
}
