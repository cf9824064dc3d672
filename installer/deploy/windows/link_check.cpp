#include "installer/deploy/windows/link_check.hpp"

#include <vector>

#include "common/paths.hpp"
#include "common/windows/file_queries.hpp"
#include "common/windows/win_handles.hpp"

std::optional<std::wstring> final_path_of(HANDLE handle) {
    // The object's own name, as the system resolved it. Not
    // GetFinalPathNameByHandleW: Wine's fails for paths past MAX_PATH.
    using query_object = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<query_object>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    constexpr int object_name_information = 1;
    struct counted_name {
        USHORT length;
        USHORT maximum_length;
        wchar_t* buffer;
    };
    if (!query) return std::nullopt;
    // Room for the longest path the system has, and its header; made once.
    static std::vector<unsigned char> buffer(sizeof(counted_name) + 65536 * sizeof(wchar_t));
    ULONG needed = 0;
    if (query(handle, object_name_information, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) < 0) {
        return std::nullopt;
    }
    const auto* name = reinterpret_cast<const counted_name*>(buffer.data());
    if (!name->buffer) return std::nullopt;
    return std::wstring(name->buffer, name->length / sizeof(wchar_t));
}

namespace {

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
