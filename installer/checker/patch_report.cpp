/*
 * Builds the patch checker's report from facts the Windows edge has already gathered; nothing here
 * reads the disk. build_patch_report runs its checks in a fixed order: the folder, the archives
 * folder, the configuration, the listing, names, places, expectations, path lengths and the
 * remover. Each check appends lines through one report_builder, which counts problems as they are
 * added. A missing folder or archives folder ends the report at once. render_patch_report then
 * writes each line with a prefix for its kind and closes with a verdict taken from the problem
 * count.
 */
#include "installer/checker/patch_report.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <tuple>

#include "common/ascii.hpp"
#include "common/format.hpp"
#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/journal_format.hpp"
#include "installer/patch/path_rules.hpp"
#include "installer/patch/same_place.hpp"
#include "installer/run/messages.hpp"

namespace {

// Counting in add keeps `problems` equal to the number of problem lines. take moves the report
// out, so it is called once, at the end of a build.
class report_builder {
public:
    void add(report_kind kind, std::wstring text) {
        if (kind == report_kind::problem) ++report_.problems;
        report_.lines.push_back({kind, std::move(text)});
    }
    patch_report take() { return std::move(report_); }

private:
    patch_report report_;
};

// Narrows sizes for format_template; the values here are file counts and path lengths.
std::uint32_t count(std::size_t n) { return static_cast<std::uint32_t>(n); }

// The running-game check compares image file names: a name that can never be
// one turns the check off without a word.
void check_process_name(const patch_report_input& input, report_builder& report) {
    // The faults are tried in order: empty, then a folder separator, then the suffix.
    // "bin\Game.exe" is refused for its folder even though it ends in .exe, while "Game.EXE"
    // passes, since the suffix ignores ASCII case.
    const std::wstring& name = input.process_name;
    std::wstring why;
    if (name.empty()) {
        why = L"it is empty";
    } else if (name.find_first_of(L"\\/") != std::wstring::npos) {
        why = L"it holds a folder, and only the file name of a running program is compared";
    } else if (!ends_with_ignoring_ascii_case(name, L".exe")) {
        why = L"it does not end in .exe";
    }
    if (why.empty()) {
        report.add(report_kind::note, format_template(L"process_name \"{}\" can match the running game", name));
    } else {
        report.add(report_kind::problem,
                   format_template(L"process_name \"{}\" can never match a running game, so the installer would "
                                   L"patch the game while it runs: {}",
                                   name, why));
    }
}

// The Steam search finds a game by its app ID, which is a number.
void check_steam_id(const patch_report_input& input, report_builder& report) {
    const std::wstring& id = input.steam_id;
    // Only a non-empty id made wholly of ASCII digits passes silently: "480" passes, while "" and
    // "48a" each get the warning below, worded for their case.
    if (!id.empty() && id.find_first_not_of(L"0123456789") == std::wstring::npos) return;
    const std::wstring what = id.empty() ? std::wstring(L"steam_id is empty")
                                         : format_template(L"steam_id \"{}\" is not a number", id);
    report.add(report_kind::warning,
               what + L": Steam names a game by the number in its store page's address (store.steampowered.com/app/"
                      L"<number>), so the installer can never find the game in the player's Steam libraries, only "
                      L"through registry_key");
}

// Every box names the game: without a name they read oddly.
void check_game_name(const patch_report_input& input, report_builder& report) {
    if (!input.game_name.empty()) return;
    // Each message is filled with an empty name to show the author what a player would read. A
    // text that fails to decode from WTF-8 shows as empty.
    const auto box_text = [](std::string_view pattern) { return from_wtf8(fill_game_name(pattern, "")).value_or(L""); };
    report.add(report_kind::warning,
               L"game_name is empty, and every box names the game: the player would read \"" +
                   box_text(game_not_found_template) + L"\" and \"" + box_text(game_running_template) + L"\"");
}

// The kit's sample left as it came: a patch for no game.
void check_sample(const patch_report_input& input, report_builder& report) {
    // Each row holds the member's name, the value read, the kit's sample, what to put there
    // instead, and a remark added at the end; only steam_id has a remark.
    const std::tuple<const wchar_t*, const std::wstring*, const wchar_t*, const wchar_t*, const wchar_t*> members[] = {
        {L"game_name", &input.game_name, sample_game_name, L"the game's name as players know it", L""},
        {L"process_name", &input.process_name, sample_process_name, L"the file name of the game's executable", L""},
        {L"patch_name", &input.patch_name, sample_patch_name, L"the name players know the patch by", L""},
        {L"registry_key", &input.registry_key, sample_registry_key, L"the game's sub-key under Software\\Wavelorn",
         L""},
        {L"steam_id", &input.steam_id, sample_steam_id, L"the game's Steam application number",
         L" (480 is Spacewar, Valve's test application)"},
    };
    for (const auto& [member, value, sample, what, why] : members) {
        // An exact, case-sensitive match: "your game" in place of "Your Game" is not taken for the
        // sample.
        if (*value != sample) continue;
        report.add(report_kind::problem, format_template(L"{} is still the kit's example, \"{}\": put {} there{}",
                                                         member, sample, what, why));
    }
}

void check_configuration(const patch_report_input& input, report_builder& report) {
    // When the file did not load, its members are empty, so no other configuration check is run.
    if (!input.config_loaded) {
        report.add(report_kind::problem,
                   format_template(L"archives\\config.json does not load; the installer would say: {}",
                                   input.config_error));
        return;
    }
    report.add(report_kind::note, format_template(L"archives\\config.json loads, for \"{}\"", input.game_name));
    if (input.patch_name.empty()) {
        report.add(report_kind::warning,
                   L"patch_name is not given: the boxes cannot name the patch, and its remover takes off every other "
                   L"patch without a name on the game along with it; give it the name players know the patch by, such "
                   L"as \"Widescreen Fix\", the same for every version");
    } else {
        report.add(report_kind::note,
                   format_template(L"patch_name: \"{}\", the name the boxes show and its remover removes the patch "
                                   L"by; keep it for every version of this patch",
                                   input.patch_name));
    }
    if (input.keep_originals) {
        report.add(report_kind::note, L"keep_originals: the installer keeps each file it replaces beside it, so that "
                                      L"patch_remove.exe can give the game back as it was");
    } else {
        report.add(report_kind::warning, L"keep_originals is false: the installer deletes each file it replaces, so "
                                         L"the patch cannot be removed (patch_remove.exe will refuse)");
    }
    // Compared exactly: a file named "Config.JSON" is reported, while an empty name (no file) is
    // left to the load failure above.
    if (!input.config_file_name.empty() && input.config_file_name != L"config.json") {
        report.add(report_kind::problem,
                   format_template(L"the configuration file is named \"{}\"; name it exactly \"config.json\"",
                                   input.config_file_name));
    }
    check_process_name(input, report);
    check_steam_id(input, report);
    check_game_name(input, report);
    check_sample(input, report);
}

// Only the faults tied to a character or a name have their own words; none, too_long and
// device_form all fall through to the general text below.
const wchar_t* name_fault_reason(path_fault fault) {
    switch (fault) {
    case path_fault::control_character:
        return L"a control character";
    case path_fault::forbidden_character:
        return L"one of the characters * ? < > \" |";
    case path_fault::misplaced_colon:
        return L"a colon";
    case path_fault::reserved_name:
        return L"a device's name, such as CON, NUL, COM1 or LPT1";
    case path_fault::trailing_dot_or_space:
        return L"a dot or a blank at its end, which Windows drops";
    case path_fault::none:
    case path_fault::too_long:
    case path_fault::device_form:
        break;
    }
    return L"a form Windows cannot take";
}

// A name the shell cannot take, in any element of a place below archives.
path_fault name_fault_in(const std::wstring& relative) {
    // The first element with a fault decides; later elements are not examined.
    for (std::wstring_view element : paths::elements(relative)) {
        if (const path_fault fault = find_name_fault(element); fault != path_fault::none) return fault;
    }
    return path_fault::none;
}

void check_names(const std::wstring& relative, report_builder& report) {
    if (const path_fault fault = name_fault_in(relative); fault != path_fault::none) {
        report.add(report_kind::problem, format_template(L"{}: a name Windows forbids, with {}", relative,
                                                         std::wstring_view(name_fault_reason(fault))));
    }
}

// Two files for one place and names the journal keeps: by the installer's
// own rules, on the names as the game's drive compares them.
void check_places(const patch_report_input& input, report_builder& report) {
    // Without a fold from the edge, names are compared exactly as written.
    const case_fold fold = input.fold ? input.fold : case_fold([](std::wstring_view text) { return std::wstring(text); });
    // Each pair indexes input.files: the file bound as `second` leads the line, and the other is
    // the file it collides with.
    for (const auto& [second, first] : places_taken_twice(input.files, fold)) {
        report.add(report_kind::problem,
                   format_template(L"{}: two files of the patch would be copied to this same place, with {}",
                                   input.files[second], input.files[first]));
    }
    for (const std::wstring& file : input.files) {
        // Both sides are folded, so the kit's example file is found in any case the game's drive
        // ignores.
        if (fold(file) == fold(sample_patch_file)) {
            report.add(report_kind::problem,
                       format_template(L"{}: the kit's example file is still in the patch: delete it", file));
        }
        // Either name would collide with the journal or its lock that the installer writes into
        // the game folder.
        if (fold(file) == fold(journal_file_name) || fold(file) == fold(journal_lock_name)) {
            report.add(report_kind::problem,
                       format_template(L"{}: the installer keeps its journal under this name in the game folder; "
                                       L"rename this file",
                                       file));
        }
    }
    for (const auto& [file, why] : input.unreadable) {
        // A name Windows forbids cannot be opened either: its name is the problem.
        if (name_fault_in(file) == path_fault::none) report.add(report_kind::problem, format_template(L"{}: {}", file, why));
    }
}

// Which files the patch says it was made for: a file without an expectation
// while others have one may be a replaced file the author forgot.
void check_expectations(const patch_report_input& input, report_builder& report) {
    // A patch with no expectations at all gets no lines from this check.
    if (input.expected_places.empty()) return;
    const case_fold fold = input.fold ? input.fold : case_fold([](std::wstring_view text) { return std::wstring(text); });
    std::set<std::wstring> expected;
    for (const std::wstring& place : input.expected_places) expected.insert(fold(place));
    std::set<std::wstring> files;
    std::vector<std::wstring> without;
    for (const std::wstring& file : input.files) {
        files.insert(fold(file));
        // Membership is tested on folded names, so "Data\A.pak" meets an expectation for
        // "data\a.pak" when the fold ignores case.
        if (expected.count(fold(file))) {
            report.add(report_kind::note, format_template(L"expects: {} as the game's file the patch was made for", file));
        } else {
            without.push_back(file);
        }
    }
    // The files the patch adds: once, however many.
    if (!without.empty()) {
        // At most three names are written: with five such files, "a, b, c and 2 more".
        constexpr std::size_t named = 3;
        std::wstring names;
        for (std::size_t i = 0; i < without.size() && i < named; ++i) names += (i ? L", " : L"") + without[i];
        if (without.size() > named) names += format_template(L" and {} more", count(without.size() - named));
        report.add(report_kind::note,
                   format_template(L"{} {} no expectation, as a file the patch adds needs none: {} (if one of them "
                                   L"replaces a file of the game, run patch_check --expect-game again)",
                                   count(without.size()), std::wstring_view(without.size() == 1 ? L"file has" : L"files have"),
                                   names));
    }
    // These places were matched against the patch's own hashes by the edge; here each one only
    // becomes a problem line.
    for (const std::wstring& place : input.expected_as_patched) {
        report.add(report_kind::problem,
                   format_template(L"{}: config.json expects the game's file to be this patch's own file (the same "
                                   L"SHA-256), so the installer would refuse every game without the patch: "
                                   L"--expect-game was likely run on a game that already had the patch installed",
                                   place));
    }
    // Checked against the folded file names gathered above, so a difference in case alone raises
    // no warning.
    for (const std::wstring& place : input.expected_places) {
        if (!files.count(fold(place))) {
            report.add(report_kind::warning,
                       format_template(L"{}: config.json expects this file of the game, but the patch has no file there",
                                       place));
        }
    }
}

void check_remover(const patch_report_input& input, report_builder& report) {
    // When keep_originals is false, the configuration check has already warned that the patch
    // cannot be removed; here only a remover that ships anyway gets a word.
    if (!input.keep_originals) {
        // Said once already: the patch cannot be removed.
        if (input.remover_present) {
            report.add(report_kind::warning, L"patch_remove.exe is beside the installer, but it will refuse to remove "
                                             L"this patch (keep_originals is false): leave it out of the kit");
        }
    } else if (input.remover_present) {
        report.add(report_kind::note, L"patch_remove.exe is beside the installer: players can remove the patch");
    } else {
        report.add(report_kind::warning,
                   L"patch_remove.exe is not beside the installer: ship it, so that players can remove the patch");
    }
}

// The shortest game folder there is, such as C:\G.
constexpr std::size_t shortest_game_folder = 4;

// How long a game folder's path may be before a file (or a folder the copy
// creates) below it passes the shell's limits: by the installer's own rule.
void check_path_lengths(const patch_report_input& input, report_builder& report) {
    // With no files, no length is reported; the empty patch is warned about elsewhere.
    if (input.files.empty()) return;
    std::size_t allowed = max_file_path;
    const std::wstring* longest = &input.files.front();
    const std::wstring* tightest = &input.files.front();
    for (const std::wstring& file : input.files) {
        if (file.size() > longest->size()) longest = &file;
        // The smallest allowance over all files is what every file leaves for the game folder.
        // `tightest` is the file that sets it, which need not be the longest file.
        const std::size_t fits = longest_game_folder(file);
        if (fits < allowed) {
            allowed = fits;
            tightest = &file;
        }
    }
    // If even a four-character folder such as C:\G cannot take the tightest file, no install could
    // succeed, and the note lines below would mislead.
    if (allowed < shortest_game_folder) {
        report.add(report_kind::problem,
                   format_template(L"{}: this destination is {} characters long, too long for any game folder (a "
                                   L"file's whole path may be up to {} characters); shorten the patch's folders and "
                                   L"names",
                                   *tightest, count(tightest->size()), count(max_file_path)));
        return;
    }
    report.add(report_kind::note,
               format_template(L"the longest destination is {} ({} characters): a game folder's path may be up to {} "
                               L"characters long",
                               *longest, count(longest->size()), count(allowed)));
    // Players unpack the patch anywhere: <folder>\archives\<file>.
    const std::size_t taken = longest->size() + 10;
    // The subtraction is guarded because the sizes are unsigned. A file too long gives 0, which
    // the next line reports as a problem.
    const std::size_t unpack = max_file_path > taken ? max_file_path - taken : 0;
    if (unpack < shortest_game_folder) {
        report.add(report_kind::problem,
                   format_template(L"{}: as archives\\{} this file is too long to be unpacked into any folder (a "
                                   L"file's whole path may be up to {} characters); shorten the patch's folders and "
                                   L"names",
                                   *longest, *longest, count(max_file_path)));
    } else {
        report.add(report_kind::note,
                   format_template(L"players may unpack the patch into a folder whose path is up to {} characters "
                                   L"long",
                                   count(unpack)));
    }
    if (input.config_loaded) {
        // The game's name stands in for its Steam folder name, so this is the path a player with a
        // typical Steam library would have.
        const std::wstring steam = typical_steam_folder + input.game_name;
        if (steam.size() <= allowed) {
            report.add(report_kind::note,
                       format_template(L"a typical Steam library fits: {} ({} characters)", steam, count(steam.size())));
        } else {
            report.add(report_kind::problem,
                       format_template(L"a typical Steam library does not fit: {} ({} characters); shorten the "
                                       L"patch's folders and names",
                                       steam, count(steam.size())));
        }
    }
}

}  // namespace

patch_report build_patch_report(const patch_report_input& input) {
    report_builder report;
    // given_folder is set only when the author named the archives folder itself, so this note
    // appears only then.
    if (!input.given_folder.empty()) {
        report.add(report_kind::note,
                   format_template(L"{} is the archives folder itself: checking the folder that holds it, where the "
                                   L"installer goes",
                                   input.given_folder));
    }
    report.add(report_kind::note, format_template(L"checking the patch in {}", input.folder));
    // The remaining checks all need the folder, so the report ends here with its single problem.
    if (!input.folder_found) {
        report.add(report_kind::problem,
                   format_template(L"there is no folder {}: give the patch's folder, the one that holds the installer "
                                   L"and its folder \"archives\"",
                                   input.folder));
        return report.take();
    }
    if (!input.archives_found) {
        report.add(report_kind::problem,
                   format_template(L"there is no folder \"archives\" in {}: the installer reads config.json and the "
                                   L"patch's files from archives beside it",
                                   input.folder));
        return report.take();
    }
    check_configuration(input, report);

    if (!input.listing_error.empty()) {
        report.add(report_kind::problem,
                   format_template(L"the archives folder cannot be listed: {}", input.listing_error));
    }
    // A file the installer would refuse is listed once, as the problem below.
    for (const std::wstring& file : input.files) {
        // A file with a forbidden name gets no copy line, only the problem line from check_names,
        // so it is not listed twice.
        if (name_fault_in(file) == path_fault::none) report.add(report_kind::copy, file);
    }
    // An empty list caused by a listing error is already reported as that error, not as a patch
    // with nothing to copy.
    if (input.files.empty() && input.listing_error.empty()) {
        report.add(report_kind::warning, L"the patch has no file to copy");
    }
    for (const std::wstring& file : input.notes.passed_over) {
        report.add(report_kind::warning,
                   format_template(L"{}: passed over: a file named config.json is copied from no folder", file));
    }
    for (const std::wstring& folder : input.notes.empty_folders) {
        report.add(report_kind::warning,
                   format_template(L"{}: a folder with no file to copy, which will not be created", folder));
    }
    for (const std::wstring& link : input.notes.links) {
        report.add(report_kind::problem,
                   format_template(L"{}: a link, which the installer does not copy as one; put the real file or "
                                   L"folder here",
                                   link));
    }
    // Names are checked in copied files, passed-over files and empty folders; links are reported
    // above and are not checked here.
    for (const std::vector<std::wstring>* places : {&input.files, &input.notes.passed_over, &input.notes.empty_folders}) {
        for (const std::wstring& place : *places) check_names(place, report);
    }
    check_places(input, report);
    check_expectations(input, report);
    check_path_lengths(input, report);
    check_remover(input, report);
    return report.take();
}

std::wstring render_patch_report(const patch_report& report) {
    std::wstring text;
    for (const report_line& line : report.lines) {
        switch (line.kind) {
        case report_kind::note:
            break;
        case report_kind::copy:
            text += L"copy: ";
            break;
        case report_kind::warning:
            text += L"warning: ";
            break;
        case report_kind::problem:
            text += L"problem: ";
            break;
        }
        text += line.text + L"\n";
    }
    // The verdict follows the count alone, with a singular form for exactly one problem.
    if (report.ready()) {
        text += L"ready to ship\n";
    } else if (report.problems == 1) {
        text += L"not ready to ship: 1 problem\n";
    } else {
        text += format_template(L"not ready to ship: {} problems\n", count(report.problems));
    }
    return text;
}
