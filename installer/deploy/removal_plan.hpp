#pragma once
// Plans the removal of one patch: the same plan record as an install, run
// the other way. Each file the patch wrote waits aside until the removal is
// kept; each original gets its place back; the folders the patch created go
// once they are empty. Other patches' files and records stay as they are.
#include <functional>
#include <string>

#include "installer/deploy/game_survey.hpp"
#include "installer/deploy/install_record.hpp"
#include "installer/deploy/plan.hpp"

// The places whose folders the survey must look at: every file `patch`
// wrote and every original it kept.
std::vector<std::wstring> places_to_survey(const install_record& record, const std::string& patch);

// Whether two files below the game folder hold the same bytes.
using same_contents = std::function<bool(const std::wstring& place, const std::wstring& other)>;

// Raises stopped_before_change, before anything is changed: when another
// patch, installed later, wrote over one of this patch's files (that one
// must go first); when an original was not kept; when an original is
// missing or changed; and when a file the patch wrote is neither as it left
// it nor the original again. A file that holds its original's bytes again
// (Steam verified the game's files) is already restored: its original only
// goes. A file the patch added that is gone is already removed.
run_plan plan_removal(const std::wstring& game_folder, const install_record& record, const std::string& patch,
                      const game_survey& survey, const case_fold& fold, const same_contents& same);
