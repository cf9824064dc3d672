#pragma once
// What the remover's box tells of a removal besides how it ended: which
// patch went, how many installs of it were taken back, whether the game's
// files had been put back already by someone else, and which patches stay.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/deploy/install_record.hpp"
#include "installer/deploy/plan.hpp"

struct patch_mention {
    std::string name;  // empty: the patch without a name
    std::optional<std::uint64_t> installed = {};  // FILETIME ticks
};

struct removal_summary {
    std::string patch;                 // the patch removed; empty: the patch without a name
    std::size_t installs = 1;          // its install runs that the removal takes back
    std::size_t replaced = 0;          // files of the patch that had an original to give back
    std::size_t already_restored = 0;  // of those, files whose original was back already
    std::vector<patch_mention> still_installed;
};

removal_summary summarize_removal(const install_record& record, const run_plan& removal);

// The other patches a record holds besides `patch`.
std::vector<patch_mention> other_patches(const install_record& record, const std::string& patch);
