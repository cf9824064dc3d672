// run_split: the installer's run, step by step, with the product's own
// functions and a clock around each: where a run that copies nothing spends
// its time. Started from the installer's folder, as the installer is. Prints
// one line per step in milliseconds.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "common/paths.hpp"
#include "common/windows/utf16.hpp"
#include "installer/deploy/windows/game_lock.hpp"
#include "installer/deploy/windows/install.hpp"
#include "installer/deploy/windows/journal_file.hpp"
#include "installer/deploy/recover.hpp"
#include "installer/deploy/windows/game_files.hpp"
#include "installer/patch/config.hpp"
#include "installer/patch/windows/patch_files.hpp"
#include "installer/patch/windows/patch_pairs.hpp"
#include "installer/run/windows/module_path.hpp"
#include "installer/run/windows/process_check.hpp"
#include "locate/windows/registry_install.hpp"
#include "locate/windows/steam_install.hpp"

namespace {

// Milliseconds from the performance counter. The frequency is read only on the first call and kept
// in the static, since it is fixed while the system runs; dividing the tick count by it turns
// ticks into time.
double now_ms() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f{};
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs `work` once and prints its name left-aligned in 40 columns, with the elapsed time to two
// decimals. The printf falls after the second clock reading, so printing is never counted in a
// step's time.
void step(const char* name, const std::function<void()>& work) {
    const double start = now_ms();
    work();
    std::printf("  %-40s %7.2f ms\n", name, now_ms() - start);
}

}  // namespace

int wmain() {
    std::wstring archives;
    installer_config config;
    std::optional<std::wstring> folder;
    step("configuration", [&] {
        archives = paths::join(paths::parent(module_path()), L"archives");
        config = load_installer_config(archives);
    });
    // The answer is thrown away: only how long the check takes is measured here, and the run goes
    // on even while the game runs.
    step("running-game check", [&] { is_process_running(utf8_to_utf16(config.process_name)); });
    step("registry lookup", [&] { folder = find_registry_install(config); });
    // Its result replaces the registry's, so the run goes on only when the Steam search finds the
    // game; a folder found only through the registry still ends the run at the next line.
    step("Steam search (50 libraries)", [&] { folder = find_steam_install(config); });
    // Without a game folder, nothing below can be timed; exit code 1 tells this apart from a
    // finished run.
    if (!folder) return 1;
    std::optional<game_lock> lock;
    journal_file journal(*folder);
    const journal_operations journal_ops = journal.operations();
    const disk_operations disk = game_folder_operations(*folder);
    recovery_result recovered;
    // The lock lives in the optional until wmain returns, so recovery, listing and the install
    // steps all run while it is held.
    step("lock", [&] { lock.emplace(take_game_lock(*folder)); });
    // Recovery must come before the install step: the journal it returns is handed to
    // install_patch as `recovered.journal`.
    step("recovery (the journal read)", [&] { recovered = recover_interrupted_run(*folder, journal_ops, disk); });
    std::vector<patch_file> files;
    step("listing", [&] { files = collect_patch_files(archives); });
    // The pairing of files is built inside the step, so its time counts toward planning; the
    // request's last member is left empty.
    step("plan and checks", [&] {
        install_request request{*folder, archives, pair_patch_files(files, archives), config.patch_name,
                                config.keep_originals, {}};
        install_patch(request, journal_ops, disk, recovered.journal);
    });
    return 0;
}
