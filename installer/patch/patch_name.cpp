#include "installer/patch/patch_name.hpp"

#include <optional>
#include <string>

#include "common/wtf8.hpp"

bool is_fit_patch_name(std::string_view name) {
    if (name.empty() || name.size() > max_patch_name_bytes) return false;
    const std::optional<std::wstring> wide = from_wtf8(name);
    if (!wide) return false;
    for (const wchar_t c : *wide) {
        // A lone surrogate has no place in a name typed into a JSON file.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}
