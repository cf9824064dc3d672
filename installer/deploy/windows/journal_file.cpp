#include "installer/deploy/windows/journal_file.hpp"

#include <algorithm>

#include "common/paths.hpp"
#include "common/windows/file_queries.hpp"
#include "installer/deploy/check_problem.hpp"
#include "installer/deploy/journal_format.hpp"
#include "installer/deploy/windows/journal_watch.hpp"
#include "installer/deploy/windows/link_check.hpp"

namespace {

[[noreturn]] void fail() { throw journal_error(system_error_text(::GetLastError())); }

[[noreturn]] void damaged(const std::wstring& path) {
    throw stopped_before_change({check_problem_kind::journal_damaged, path});
}

void write_all(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) fail();
        bytes.remove_prefix(written);
    }
}

// Clears the read-only attribute of a file (never of a folder); false, with
// the system's error, when there is none to clear or it cannot be.
bool make_writable(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (!(attributes & FILE_ATTRIBUTE_READONLY) || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) != FALSE;
}

}  // namespace

journal_file::journal_file(const std::wstring& game_folder)
    : path_(paths::long_path_form(paths::child(game_folder, journal_file_name))) {}

std::string journal_file::read() const {
    file_handle file(::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        const DWORD error = ::GetLastError();
        if (is_not_found(error)) return {};
        // A folder, or a link to one, under the journal's name: none of ours.
        const DWORD attributes = ::GetFileAttributesW(path_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) damaged(path_);
        throw stopped_before_change(
            {check_problem_kind::file_cannot_be_checked, path_, {}, path_fault::none, 0, 0, system_error_text(error)});
    }
    // A device or a pipe under its name (under Wine, a link to one), or a
    // link to a file elsewhere, which every later write would go through.
    // On Windows a link is opened as itself, and is no journal either.
    folder_final_paths folders;
    FILE_BASIC_INFO basic{};
    if (::GetFileType(file.get()) != FILE_TYPE_DISK || !is_where_named(file.get(), path_, folders) ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic) ||
        (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        damaged(path_);
    }
    std::string text;
    char block[1 << 16];
    DWORD read = 0;
    while (::ReadFile(file.get(), block, sizeof block, &read, nullptr) && read > 0) text.append(block, read);
    return text;
}

void journal_file::open() {
    if (handle_) return;
    // Others may read it meanwhile (a person, with an editor); nobody writes.
    const auto open_for_writing = [&] {
        handle_.reset(::CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(handle_);
    };
    // Made read-only by the player or a sync tool: still ours to write.
    if (!open_for_writing() && !(::GetLastError() == ERROR_ACCESS_DENIED && make_writable(path_) && open_for_writing())) {
        fail();
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_.get(), &size)) fail();
    if (size.QuadPart == 0) write_all(handle_.get(), journal_header());
}

void journal_file::append(std::string_view records) {
    open();
    LARGE_INTEGER end{};
    if (!::SetFilePointerEx(handle_.get(), {}, &end, FILE_END)) fail();
    write_all(handle_.get(), records);
    if (!::FlushFileBuffers(handle_.get())) fail();
    journal_records_written(records);
}

std::size_t journal_file::size() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data)) {
        return static_cast<std::size_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
    }
    if (is_not_found(::GetLastError())) return 0;
    fail();
}

void journal_file::cut_back_to(std::size_t offset) {
    open();
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_.get(), at, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle_.get()) ||
        !::FlushFileBuffers(handle_.get())) {
        fail();
    }
}

void journal_file::remove() {
    handle_.reset();
    if (::DeleteFileW(path_.c_str()) || is_not_found(::GetLastError())) return;
    // Made read-only by the player or a sync tool: still ours to delete.
    if (::GetLastError() == ERROR_ACCESS_DENIED && make_writable(path_) && ::DeleteFileW(path_.c_str())) return;
    fail();
}

journal_operations journal_file::operations() {
    journal_operations journal;
    journal.path = path_;
    journal.read = [this] { return read(); };
    journal.append = [this](std::string_view records) { append(records); };
    journal.size = [this] { return size(); };
    journal.cut_back_to = [this](std::size_t offset) { cut_back_to(offset); };
    journal.remove = [this] { remove(); };
    return journal;
}
