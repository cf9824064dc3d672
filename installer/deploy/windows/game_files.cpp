#include "installer/deploy/windows/game_files.hpp"

#include <windows.h>

#include <memory>

#include "common/paths.hpp"
#include "common/windows/win_handles.hpp"
#include "installer/deploy/windows/held_file.hpp"
#include "installer/deploy/windows/link_check.hpp"

namespace {

bool is_busy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool is_gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

struct game_folder_state {
    std::wstring game_folder;
    unsigned waits_left = 0;
    folder_final_paths folders;

    std::wstring path(const std::wstring& place) const { return paths::long_path_form(paths::child(game_folder, place)); }

    // Tries `attempt` until it succeeds, fails for another reason than a
    // busy file, or the budget is spent. `attempt` leaves the system's
    // error set.
    template <class operation>
    bool while_busy(operation attempt) {
        for (;;) {
            if (attempt()) return true;
            if (!is_busy(::GetLastError()) || waits_left == 0) return false;
            --waits_left;
            ::Sleep(busy_wait_step_ms);
        }
    }

    // The entry itself (a link as the link), for `access`; never follows a
    // Windows link, and never shares deletion with another program.
    file_handle open(const std::wstring& full, DWORD access) {
        file_handle opened;
        while_busy([&] {
            opened.reset(::CreateFileW(full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                       nullptr));
            return static_cast<bool>(opened);
        });
        return opened;
    }

    // Not GetFileInformationByHandle: under Wine it also asks for the
    // volume's serial number, which costs some 400 us a file.
    std::optional<disk_entry> describe(HANDLE handle, const std::wstring& full) {
        FILE_BASIC_INFO basic{};
        FILE_STANDARD_INFO standard{};
        if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
            !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
            return std::nullopt;
        }
        disk_entry entry;
        entry.is_folder = (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.is_link = !is_where_named(handle, full, folders);
        entry.stamp = {static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                       static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart)};
        entry.created = static_cast<std::uint64_t>(basic.CreationTime.QuadPart);
        return entry;
    }
};

// What stands at a name that could not be opened: gone, or there but not to be touched.
disk_outcome unopened() { return is_gone(::GetLastError()) ? disk_outcome::absent : disk_outcome::failed; }

}  // namespace

disk_operations game_folder_operations(const std::wstring& game_folder) {
    auto state = std::make_shared<game_folder_state>();
    state->game_folder = game_folder;
    disk_operations disk;
    disk.begin_patience = [state] { state->waits_left = busy_wait_total_ms / busy_wait_step_ms; };
    disk.look = [state](const std::wstring& place) -> std::optional<disk_entry> {
        const std::wstring full = state->path(place);
        file_handle opened = state->open(full, FILE_READ_ATTRIBUTES);
        if (opened) return state->describe(opened.get(), full);
        if (is_gone(::GetLastError())) return std::nullopt;
        // There, but not to be opened even to look at: never the run's to touch.
        return disk_entry{false, true, {}, 0};
    };
    disk.remove_file = [state](const std::wstring& place, const ownership& is_ours) {
        const std::wstring full = state->path(place);
        file_handle opened = state->open(full, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
        if (!opened) return unopened();
        const std::optional<disk_entry> entry = state->describe(opened.get(), full);
        if (!entry || entry->is_folder || entry->is_link || !is_ours(*entry)) return disk_outcome::not_ours;
        // Through the handle that was checked: the very file, not one put there since.
        return state->while_busy([&] { return delete_held_file(opened.get()); }) ? disk_outcome::done
                                                                                  : disk_outcome::failed;
    };
    disk.rename = [state](const std::wstring& from, const std::wstring& to, const ownership& is_ours) {
        const std::wstring full = state->path(from);
        file_handle opened = state->open(full, DELETE | FILE_READ_ATTRIBUTES);
        if (!opened) return unopened();
        const std::optional<disk_entry> entry = state->describe(opened.get(), full);
        if (!entry || entry->is_folder || entry->is_link || !is_ours(*entry)) return disk_outcome::not_ours;
        // Never over a name that is taken.
        const std::wstring target = state->path(to);
        return state->while_busy([&] { return rename_held_file(opened.get(), target); }) ? disk_outcome::done
                                                                                          : disk_outcome::failed;
    };
    disk.remove_folder = [state](const std::wstring& place) {
        const std::wstring full = state->path(place);
        {
            file_handle opened = state->open(full, FILE_READ_ATTRIBUTES);
            if (!opened) return is_gone(::GetLastError()) ? folder_removal::gone : folder_removal::failed;
            const std::optional<disk_entry> entry = state->describe(opened.get(), full);
            if (!entry || !entry->is_folder || entry->is_link) return folder_removal::not_ours;
        }
        folder_removal result = folder_removal::failed;
        state->while_busy([&] {
            if (::RemoveDirectoryW(full.c_str()) || is_gone(::GetLastError())) {
                result = folder_removal::gone;
                return true;
            }
            const DWORD error = ::GetLastError();
            if (error == ERROR_DIR_NOT_EMPTY) {
                result = folder_removal::not_empty;
                return true;
            }
            ::SetLastError(error);
            return false;
        });
        return result;
    };
    disk.begin_patience();
    return disk;
}
