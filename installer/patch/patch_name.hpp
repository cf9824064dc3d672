#pragma once
// A patch's name, as config.json's "patch_name" gives it: what players know
// the patch by, shown in the boxes, and its identity in the game folder's
// journal. Two kits with the same name are versions of one patch.
#include <cstddef>
#include <string_view>

// Room for a title with a version and a subtitle; no player reads more in a box.
inline constexpr std::size_t max_patch_name_bytes = 200;

// Whether `name` (UTF-8) can be a patch's name: not empty, valid UTF-8, no
// control character (a tab or a line end would break the journal's
// records), and at most max_patch_name_bytes.
bool is_fit_patch_name(std::string_view name);
