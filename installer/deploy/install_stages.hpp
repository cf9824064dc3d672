#pragma once
// The stages of an install from its first change on, in order, and what
// each outcome of the shell's copy and of the verification means: the
// Windows edge supplies the steps (installer/deploy/windows/install.cpp),
// the tests supply their own.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "installer/deploy/live_run.hpp"
#include "installer/deploy/outcome.hpp"
#include "installer/deploy/plan.hpp"

// What the shell's one copy of every file of the plan reported.
struct shell_report {
    int result = 0;        // SHFileOperationW's return value
    bool aborted = false;  // fAnyOperationsAborted
};

// Whether every file arrived complete: the first that did not, and the files
// that arrived complete with another time than their source's (a drive that
// cannot hold that time), for the journal.
struct verification {
    std::optional<std::wstring> incomplete;  // full path
    std::vector<written_file> other_times;
};

struct install_steps {
    // Moves what stands at each place to its aside name; the first failure.
    std::function<std::optional<change_failure>()> set_aside;
    std::function<shell_report()> copy;
    std::function<verification()> verify;
    // A failure of the copy, told as what it was where that can be seen (a
    // full drive); may be empty.
    std::function<change_failure(change_failure)> explain_copy_failure;
};

// Sets aside, copies, verifies, recording each stage as it is passed: the
// failure that stopped them, or none when every file arrived complete. A
// shell that says it cancelled or skipped something has failed, whatever
// it returned.
std::optional<change_failure> set_aside_copy_verify(live_run& live, const install_steps& steps);
