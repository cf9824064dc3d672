/*
 * Finds, for each place a patch expects, which file shows the game's own version, then hashes
 * those and stops the run when any is missing or differs. game_version_of walks the record's
 * layers for a place from the file on disk down through each install's kept original.
 * places_to_survey lists the expected places and every kept original, so the survey that
 * check_expectations reads must have covered them first.
 */
#include "installer/deploy/version_check.hpp"

#include "common/paths.hpp"
#include "common/wtf8.hpp"
#include "installer/deploy/check_problem.hpp"

namespace {

// A name that is not valid WTF-8 becomes an empty wide string.
std::wstring wide(const std::string& utf8) { return from_wtf8(utf8).value_or(std::wstring()); }

}  // namespace

game_version game_version_of(const std::wstring& place, const place_layers& layers, const game_survey& survey,
                             const case_fold& fold) {
    using state = game_version::state;
    const auto at = layers.find(fold(place));
    const std::vector<const recorded_file*> none;
    // The walk treats the back of the stack as the topmost layer; a place no install wrote gets
    // the empty stack.
    const std::vector<const recorded_file*>& stack = at == layers.end() ? none : at->second;
    std::size_t level = stack.size();
    const recorded_file* layer = stack.empty() ? nullptr : stack.back();
    const surveyed_entry* there = survey.file_at(place, fold);
    // If no install wrote here, or the file on disk no longer has the stamp the top layer wrote,
    // what is there, or nothing, is the game's own.
    if (!layer || (there && there->stamp != layer->written)) {
        return there ? game_version{state::file, place} : game_version{state::none, {}};
    }
    // What is there is a patch's own file: the game's version is what the
    // lowest patch found, down through each layer whose original is the
    // file of the layer below.
    for (;;) {
        switch (layer->original) {
        case original_state::none:
            return {state::none, {}};
        case original_state::discarded:
            return {state::unknown, {}};
        case original_state::kept:
            break;
        }
        // Example: with two layers, level drops from 2 to 1 and lower is stack[0]. The walk steps
        // down only when the top's original_stamp equals what stack[0] wrote; otherwise the kept
        // original at original_place decides.
        const recorded_file* lower = --level == 0 ? nullptr : stack[level - 1];
        if (!lower || !layer->original_stamp || *layer->original_stamp != lower->written) {
            return survey.file_at(layer->original_place, fold) ? game_version{state::file, layer->original_place}
                                                               : game_version{state::none, {}};
        }
        layer = lower;
    }
}

std::vector<std::wstring> places_to_survey(const std::vector<expected_file>& expects, const install_record& record) {
    std::vector<std::wstring> places;
    for (const expected_file& expected : expects) places.push_back(wide(expected.place));
    for (const recorded_file& file : record.files) {
        if (file.original == original_state::kept) places.push_back(file.original_place);
    }
    return places;
}

void check_expectations(const std::wstring& game_folder, const std::vector<expected_file>& expects,
                        const install_record& record, const game_survey& survey, const case_fold& fold,
                        const std::function<std::optional<std::string>(const std::wstring& place)>& sha256_of) {
    check_problem verdict{check_problem_kind::other_version};
    const place_layers layers = layers_by_place(record, fold);
    for (const expected_file& expected : expects) {
        const std::wstring place = wide(expected.place);
        const game_version version = game_version_of(place, layers, survey, fold);
        // An original that was discarded leaves nothing to hash, so that place is skipped.
        if (version.is == game_version::state::unknown) continue;
        const bool missing = version.is == game_version::state::none;
        if (!missing && sha256_of(version.place) == expected.sha256) continue;
        // Only the first failing place is named; count goes on to tally every one.
        if (verdict.count++ == 0) {
            verdict.file = paths::child(game_folder, place);
            verdict.missing = missing;
        }
    }
    if (verdict.count > 0) throw stopped_before_change(verdict);
}
