/*
 * Hashes game files with SHA-256 in three ways that share one read loop: by path, reaching
 * whatever the path leads to; by path with the folder-and-name check, for a file that must be
 * itself; and from a handle opened elsewhere. Every read error ends in stopped_before_change.
 */
#include "installer/deploy/windows/sha256_file.hpp"

#include <windows.h>

#include <memory>

#include "common/paths.hpp"
#include "common/sha256.hpp"
#include "common/windows/file_queries.hpp"
#include "common/windows/win_handles.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/windows/link_check.hpp"

namespace {

[[noreturn]] void cannot_read(const std::wstring& path, DWORD error) {
    // Sharing and lock violations mean another program holds the file: reported as in_use, with no
    // system text.
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    throw stopped_before_change({held ? check_problem_kind::in_use : check_problem_kind::file_cannot_be_checked, path,
                                 {}, path_fault::none, 0, 0, held ? std::wstring() : system_error_text(error)});
}

// Every share mode is granted, so others holding the file to read, write or delete do not make
// this open fail.
file_handle open_to_read(const std::wstring& long_path, DWORD flags) {
    return file_handle(::CreateFileW(long_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr));
}

}  // namespace

std::optional<std::string> sha256_of_file(const std::wstring& path) {
    const file_handle file = open_to_read(paths::long_path_form(path), 0);
    if (!file) {
        const DWORD error = ::GetLastError();
        if (is_not_found(error)) return std::nullopt;
        cannot_read(path, error);
    }
    return sha256_of_open_file(file.get(), path);
}

std::string sha256_of_own_file(const std::wstring& path) {
    const std::wstring long_path = paths::long_path_form(path);
    const file_handle file = open_to_read(long_path, FILE_FLAG_OPEN_REPARSE_POINT);
    if (!file) cannot_read(path, ::GetLastError());
    folder_final_paths folders;
    // Checked against the long form, the very path that was opened.
    if (!is_where_named(file.get(), long_path, folders)) {
        throw stopped_before_change({check_problem_kind::linked_file, path});
    }
    return sha256_of_open_file(file.get(), path);
}

std::string sha256_of_open_file(void* file, const std::wstring& path) {
    // One buffer for the run: a fresh megabyte for each file costs more
    // than hashing it (Windows hands out and zeroes new pages each time).
    constexpr DWORD block = 1 << 20;
    // Allocated on the first call and reused by every later one until the program ends.
    static const std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
    sha256_state hash;
    for (;;) {
        DWORD read = 0;
        // Reading goes on from the handle's current position, so a handle passed in must not have
        // been read already.
        if (!::ReadFile(file, buffer.get(), block, &read, nullptr)) cannot_read(path, ::GetLastError());
        // A successful read of zero bytes marks the end of the file.
        if (read == 0) break;
        sha256_add(hash, buffer.get(), read);
    }
    const std::array<unsigned char, 32> digest = sha256_finish(hash);
    return hex_of(digest.data(), digest.size());
}
