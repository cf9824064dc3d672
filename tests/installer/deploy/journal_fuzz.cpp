// libFuzzer: any journal text through recovery and removal over a game in
// memory (tests/installer/deploy/journal_trial.hpp); a violation of what a
// run may do to a game aborts with what it was.
#include <cstdio>
#include <cstdlib>

#include "tests/installer/deploy/journal_trial.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const std::optional<std::string> violation = journal_trial::try_journal(text)) {
        std::fprintf(stderr, "violation: %s\n", violation->c_str());
        std::abort();
    }
    return 0;
}
