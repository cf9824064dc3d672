// Every seed of the journal fuzzer's corpus through the same trial, so that
// its checks run with every test run and not only when fuzzing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/installer/deploy/journal_trial.hpp"

namespace {

TEST(journal_corpus, no_seed_makes_a_run_act_outside_its_own) {
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(JOURNAL_CORPUS_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(journal_trial::try_journal(bytes), std::nullopt);
        ++seeds;
    }
    EXPECT_GE(seeds, 8u) << "the corpus at " << JOURNAL_CORPUS_DIR << " is missing";
}

// The trial's own checks catch what they are there for.
TEST(journal_corpus, the_trial_sees_a_deletion_without_proof) {
    journal_trial::watched_game watched;
    const disk_operations disk = watched.operations();
    disk.remove_file(L"save.sav", [](const disk_entry&) { return true; });
    EXPECT_TRUE(watched.violation.has_value());
    journal_trial::watched_game outside;
    outside.operations().look(L"..\\outside");
    EXPECT_TRUE(outside.violation.has_value());
}

}  // namespace
