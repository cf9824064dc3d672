/*
 * Windows helpers shared by the patch listing and the canonical path forms. They open a handle
 * that asks about a file or folder without reading it, and read the name the system resolved for
 * such a handle through ntdll's NtQueryObject. They fold a path's case with the invariant locale
 * so that two spellings of one name compare equal. They also turn error codes into the system's
 * own text or a std::filesystem::filesystem_error. The only state is in final_path_of: a function
 * pointer and a name buffer, each made once and kept for every later call.
 */
#include "common/windows/file_queries.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

file_handle open_for_query(const std::wstring& path) {
    // Access 0 asks for no read or write rights. FILE_FLAG_BACKUP_SEMANTICS is what lets
    // CreateFileW open a folder as well as a file. All three share modes are given, so files that
    // others hold open can still be asked about.
    return file_handle(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool is_not_found(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

std::wstring fold_case(const std::wstring& path) {
    // The output starts as long as the input; LCMapStringEx writes at most that many units and
    // returns how many it wrote.
    std::wstring out(path.size(), L'\0');
    const int length =
        ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.c_str(), static_cast<int>(path.size()), out.data(),
                        static_cast<int>(out.size()), nullptr, nullptr, 0);
    // A failed mapping returns 0, which leaves an empty string rather than the zero-filled buffer.
    out.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    for (wchar_t& c : out) {
        if (c == L'/') c = L'\\';
    }
    return out;
}

std::wstring system_error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates `buffer`, which LocalFree releases.
    // When no text exists, the code stays null and the text falls back to "error " and the code's
    // number.
    std::wstring text = length ? std::wstring(buffer, length) : L"error " + std::to_wstring(error);
    ::LocalFree(buffer);
    // Trims the line end, blanks and the closing full stop the system adds: "Access is
    // denied.\r\n" becomes "Access is denied", ready to be placed inside a longer sentence.
    while (!text.empty() &&
           (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    return text;
}

void throw_filesystem_error(const char* operation, const std::wstring& path, DWORD error) {
    throw std::filesystem::filesystem_error(operation, std::filesystem::path(path),
                                            std::error_code(static_cast<int>(error), std::system_category()));
}

std::optional<std::wstring> final_path_of(HANDLE handle) {
    // The object's own name, as the system resolved it. Not
    // GetFinalPathNameByHandleW: Wine's fails for paths past MAX_PATH.
    using query_object = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // Looked up once. When ntdll has no such export the pointer stays null, and every call answers
    // none.
    static const auto query = reinterpret_cast<query_object>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    constexpr int object_name_information = 1;
    // This layout is read from the start of the buffer after the query: a byte length, a capacity
    // and a pointer into the same buffer. The length is in bytes, hence the division by
    // sizeof(wchar_t) below.
    struct counted_name {
        USHORT length;
        USHORT maximum_length;
        wchar_t* buffer;
    };
    if (!query) return std::nullopt;
    // Room for the longest path the system has, and its header; made once.
    static std::vector<unsigned char> buffer(sizeof(counted_name) + 65536 * sizeof(wchar_t));
    ULONG needed = 0;
    // A negative status is a failure, such as a buffer too small for the name, and gives none.
    if (query(handle, object_name_information, buffer.data(), static_cast<ULONG>(buffer.size()), &needed) < 0) {
        return std::nullopt;
    }
    const auto* name = reinterpret_cast<const counted_name*>(buffer.data());
    // A handle to an object without a name can leave the pointer null; this is answered as none,
    // not as an empty path.
    if (!name->buffer) return std::nullopt;
    return std::wstring(name->buffer, name->length / sizeof(wchar_t));
}
