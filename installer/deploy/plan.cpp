#include "installer/deploy/plan.hpp"

#include <stdexcept>

#include "installer/deploy/set_aside_name.hpp"

namespace {

// The matrix of what each action means. An install's original (replace,
// refresh) stays once kept unless the patch asked not to keep originals; a
// file that waited only while the run lasted goes.
constexpr file_meaning meanings[] = {
    {file_action::add, "add", run_kind::install, true, {}, false, false, on_keep::stays, on_keep::stays},
    {file_action::replace, "replace", run_kind::install, true, original_suffix, false, false,
     on_keep::goes_unless_originals_kept, on_keep::stays},
    {file_action::update, "update", run_kind::install, true, passing_suffix, true, false, on_keep::goes,
     on_keep::stays},
    {file_action::refresh, "refresh", run_kind::install, true, original_suffix, false, true,
     on_keep::goes_unless_originals_kept, on_keep::goes},
    {file_action::take_away, "take away", run_kind::remove, false, passing_suffix, false, false, on_keep::goes,
     on_keep::stays},
    {file_action::restore, "restore", run_kind::remove, false, passing_suffix, false, true, on_keep::goes,
     on_keep::stays},
    // Nothing waits aside: the place already holds what the original holds.
    {file_action::already_restored, "already restored", run_kind::remove, false, {}, false, true, on_keep::stays,
     on_keep::goes},
};

constexpr stage_step install_steps[] = {
    {run_stage::planned, "planned"}, {run_stage::set_aside, "set aside"}, {run_stage::copied, "copied"},
    {run_stage::verified, "verified"}, {run_stage::kept, "kept"},          {run_stage::cleaned, "cleaned"},
};
// A removal verifies nothing: the originals come back by renaming.
constexpr stage_step removal_steps[] = {
    {run_stage::planned, "planned"}, {run_stage::set_aside, "set aside"}, {run_stage::copied, "restored"},
    {run_stage::kept, "removed"},    {run_stage::cleaned, "cleaned"},
};

std::span<const stage_step> steps_of(run_kind kind) {
    switch (kind) {
    case run_kind::install:
        return install_steps;
    case run_kind::remove:
        return removal_steps;
    }
    throw std::logic_error("a run of no kind");
}

}  // namespace

const file_meaning& meaning_of(file_action action) {
    for (const file_meaning& meaning : meanings) {
        if (meaning.action == action) return meaning;
    }
    throw std::logic_error("an action without a meaning");
}

std::span<const file_meaning> file_meanings() { return meanings; }

std::optional<run_stage> next_stage(run_kind kind, run_stage stage) {
    const std::span<const stage_step> steps = steps_of(kind);
    if (stage == run_stage::planning) return steps.front().stage;
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        if (steps[i].stage == stage) return steps[i + 1].stage;
    }
    return std::nullopt;
}

std::string_view stage_name(run_kind kind, run_stage stage) {
    for (const stage_step& step : steps_of(kind)) {
        if (step.stage == stage) return step.name;
    }
    return {};
}
