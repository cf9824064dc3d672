/*
 * Checks a handle against its name by building the expected final path from the folder's final
 * path and the file's name, then comparing lengths and case-folded text. Folder final paths are
 * cached in the caller's folder_final_paths, so many files checked in one folder open that folder
 * once.
 */
#include "installer/deploy/windows/link_check.hpp"

#include "common/paths.hpp"
#include "common/windows/file_queries.hpp"
#include "common/windows/win_handles.hpp"

namespace {

// A folder that cannot be opened or resolved is stored as none, so every later file in it fails
// the check without another open; the returned reference stays valid because map entries never
// move on insertion.
const std::optional<std::wstring>& folder_final_path(const std::wstring& folder, folder_final_paths& folders) {
    auto known = folders.known.find(folder);
    if (known != folders.known.end()) return known->second;
    file_handle opened(::CreateFileW(paths::long_path_form(folder).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::optional<std::wstring> path = opened ? final_path_of(opened.get()) : std::nullopt;
    return folders.known.emplace(folder, std::move(path)).first->second;
}

}  // namespace

bool is_where_named(HANDLE handle, const std::wstring& path, folder_final_paths& folders) {
    const std::optional<std::wstring> own = final_path_of(handle);
    const std::optional<std::wstring>& folder = folder_final_path(paths::parent(path), folders);
    if (!own || !folder) return false;
    const std::wstring expected = paths::child(*folder, paths::file_name(path));
    // The system spells the name as the folder has it; the plan may not.
    return own->size() == expected.size() && fold_case(*own) == fold_case(expected);
}
