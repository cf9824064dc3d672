#include "installer/deploy/install_stages.hpp"

namespace {

change_failure explained(const install_steps& steps, change_failure failure) {
    return steps.explain_copy_failure ? steps.explain_copy_failure(std::move(failure)) : failure;
}

}  // namespace

std::optional<change_failure> set_aside_copy_verify(live_run& live, const install_steps& steps) {
    if (std::optional<change_failure> failure = steps.set_aside()) return failure;
    pass(live, run_stage::set_aside);
    // Every file the patch replaces waits under its aside name; each
    // destination is free.
    const shell_report shell = steps.copy();
    if (shell.result != 0) {
        return explained(steps, {failure_kind::shell_failed, {}, static_cast<std::uint32_t>(shell.result)});
    }
    if (shell.aborted) return explained(steps, {failure_kind::shell_aborted});
    pass(live, run_stage::copied);
    // The shell is done: whatever stands at a destination is the copy's.
    const verification verified = steps.verify();
    if (verified.incomplete) return explained(steps, {failure_kind::not_arrived, *verified.incomplete});
    live.journal.append(written_records(verified.other_times));
    live.run.written = verified.other_times;
    pass(live, run_stage::verified);
    // Every file arrived complete; the originals still wait beside them.
    return std::nullopt;
}
