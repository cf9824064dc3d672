/*
 * Renames each file that has an aside name through the handle opened for it, in plan order; files
 * with no aside name are passed over and their handles left as they are.
 */
#include <windows.h>

#include "common/paths.hpp"
#include "common/windows/file_queries.hpp"
#include "installer/deploy/windows/held_file.hpp"
#include "installer/deploy/windows/stages.hpp"

std::optional<change_failure> set_aside(const std::wstring& game_folder, const run_plan& plan,
                                        std::vector<file_handle>& handles, bool keep_open) {
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        const planned_file& file = plan.files[i];
        if (file.aside.empty()) continue;
        // The aside name was free when planned; it is never taken over.
        const std::wstring aside = paths::long_path_form(paths::child(game_folder, file.aside));
        // handles must match plan.files index for index; on failure, earlier files already stand
        // under their aside names.
        if (!rename_held_file(handles[i].get(), aside)) {
            // Read at once, before anything else can overwrite the thread's last error.
            const DWORD error = ::GetLastError();
            return change_failure{failure_kind::set_aside_failed, paths::child(game_folder, file.place), 0,
                                  system_error_text(error)};
        }
        if (!keep_open) handles[i].reset();
    }
    return std::nullopt;
}
