#pragma once
// How the boxes name a patch: by the name its author gave it, with the day
// it was installed where several are told apart.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "installer/deploy/removal_summary.hpp"

// `"Widescreen Fix"`: a name as the boxes quote it.
std::wstring quoted_patch_name(const std::string& name);

// `the patch "Widescreen Fix"`, or `the patch without a name` (all such count as one).
std::wstring patch_title(const std::string& name);

// "2026-12-13": the day of a FILETIME (UTC), as a box shows it.
std::wstring day_of(std::uint64_t filetime_ticks);

// `"Widescreen Fix" (installed on 2026-12-13); a patch without a name (...)`.
std::wstring patch_list(const std::vector<patch_mention>& patches);
