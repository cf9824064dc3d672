#pragma once
#include <string>

#include "installer/deploy/journal_format.hpp"
#include "installer/deploy/removal_summary.hpp"
#include "installer/deploy/outcome.hpp"
#include "installer/deploy/journal_operations.hpp"
#include "installer/deploy/undo.hpp"

struct removal_outcome {
    change_result change;
    removal_summary summary;
};

// Gives the game folder back as it was before the installs of `patch` that
// `contents` records: every file they added removed, every original back
// under its own name, every folder they created removed once empty; other
// patches' files stay. All or nothing, with the same journal and put-back
// as an install. Raises stopped_before_change before the first change when
// it cannot work (a later patch wrote over one of its files, the game has
// changed since, an original is missing or was never kept).
removal_outcome remove_patch(const std::wstring& game_folder, const std::string& patch,
                             const journal_operations& journal, const disk_operations& disk,
                             const journal_contents& contents);
