/*
 * Support for end-to-end tests that run the built installer, remover and helper programs under
 * Wine and check what they show and leave behind. A scenario clears a folder under C:\e2e, lays
 * out the installer, work and archives folders, copies the executables in, writes config.json from
 * config_fields and starts the programs with the work folder as their current folder. snapshot,
 * expect_same_tree and expect_unchanged_but_log compare whole trees before and after a run.
 * Unix-side work goes through shell scripts that signal their end with a marker file.
 * registered_game, linux_home, hold_point, background_program and interference each set something
 * up in their constructor and undo it in their destructor; hold_point and interference talk to the
 * programs through files in C:\e2e_reports.
 */
#include "tests/e2e/scenario.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

// No run sees Proton's variables unless a case sets them (linux_home).
const bool linux_isolated = [] {
    // Cleared once, during static initialisation and before any test, so that every program
    // started later inherits an environment without them.
    for (const wchar_t* name : {L"STEAM_COMPAT_INSTALL_PATH", L"STEAM_COMPAT_APP_ID", L"SteamAppId",
                                L"STEAM_COMPAT_CLIENT_INSTALL_PATH"}) {
        ::SetEnvironmentVariableW(name, nullptr);
    }
    return true;
}();

// Folder of the running test executable: the built programs are looked up in its parent folder,
// the helper programs beside it.
fs::path test_executable_folder() {
    // Room for paths well beyond MAX_PATH; a longer path is cut at the buffer's size.
    wchar_t buffer[MAX_PATH * 4] = {};
    ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    return fs::path(buffer).parent_path();
}

}  // namespace

// Always writes the five required members; patch_name is added only when set. nlohmann's default
// object sorts its keys, so the members come out in alphabetical order, indented by two spaces,
// with a final newline.
std::string config_text(const config_fields& fields) {
    nlohmann::json document = {
        {"game_name", fields.game_name},
        {"process_name", fields.process_name},
        {"data_directory", fields.data_directory},
        {"registry_key", fields.registry_key},
        {"steam_id", fields.steam_id},
    };
    if (fields.patch_name) document["patch_name"] = *fields.patch_name;
    return document.dump(2) + "\n";
}

fs::path built_installer() { return test_executable_folder().parent_path() / L"patch_installer.exe"; }
fs::path built_patch_check() { return test_executable_folder().parent_path() / L"patch_check.exe"; }
fs::path built_remover() { return test_executable_folder().parent_path() / L"patch_remove.exe"; }

// Runs a command with standard output and error sent to one pipe and standard input read from NUL;
// returns what was written, the exit status and whether the 30-second limit was hit.
captured_run run_capturing(const std::wstring& command_line) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // The pipe is made inheritable and then the read end is made not inheritable, so the child
    // receives only the write end.
    if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) throw std::runtime_error("cannot make a pipe");
    ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    // Opened with inheritable attributes so that the child can use it as its standard input.
    HANDLE nothing = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                   OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    PROCESS_INFORMATION process{};
    // No console of its own: a program that waits for a key when started by
    // a double-click must not wait here. Wine under load may fail a start
    // with ERROR_INTERNAL_ERROR (1359); it starts the next time.
    BOOL started = FALSE;
    for (int tries = 0;; ++tries) {
        // A fresh copy for each try, since CreateProcessW may modify the command-line buffer it is
        // given.
        std::wstring command = command_line;
        started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                   &startup, &process);
        // At most eleven tries, waiting 200, 400 and up to 2000 ms between them; any other failure
        // ends the loop at once.
        if (started || ::GetLastError() != ERROR_INTERNAL_ERROR || tries == 10) break;
        ::Sleep(200 * (tries + 1));
    }
    // Read straight after the loop, before any further call can replace the last error.
    const DWORD start_error = ::GetLastError();
    ::CloseHandle(write_end);
    ::CloseHandle(nothing);
    if (!started) {
        ::CloseHandle(read_end);
        throw std::runtime_error("cannot start a program: error " + std::to_string(start_error));
    }
    captured_run run;
    // Read as it comes, so that a program that hangs ends the test, not CI.
    auto drain = [&] {
        char buffer[4096];
        DWORD available = 0;
        DWORD read = 0;
        while (::PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
               ::ReadFile(read_end, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            run.output.append(buffer, read);
        }
    };
    // On timeout the process is ended with the given code, and that code is what exit_code then
    // reports alongside timed_out.
    const ULONGLONG deadline = ::GetTickCount64() + 30000;
    while (::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        drain();
        if (::GetTickCount64() > deadline) {
            ::TerminateProcess(process.hProcess, 0xDEAD);
            ::WaitForSingleObject(process.hProcess, 5000);
            run.timed_out = true;
            break;
        }
    }
    // A last read picks up output written just before the process ended.
    drain();
    ::CloseHandle(read_end);
    ::GetExitCodeProcess(process.hProcess, &run.exit_code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
}
fs::path built_stand_in_game() { return test_executable_folder() / L"stand_in_game.exe"; }
fs::path built_interferer() { return test_executable_folder() / L"interferer.exe"; }

namespace {

// One entry found by the walk: the path relative to the walked root, the full long-form path and
// whether it is a folder.
struct tree_entry {
    std::wstring relative;  // below the root walked
    std::wstring path;      // in the long form
    bool is_folder = false;
};

// Everything below `root`, each folder before what it holds: by the
// system's own calls on the long form, so that what lies past MAX_PATH is
// walked too (std::filesystem stops there).
void walk(const std::wstring& long_root, const std::wstring& relative, std::vector<tree_entry>& found) {
    // An empty relative path stands for the root itself.
    const std::wstring folder = relative.empty() ? long_root : long_root + L"\\" + relative;
    WIN32_FIND_DATAW data{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        // Each entry is recorded before its folder is walked, so a folder always precedes what it
        // contains in found.
        const std::wstring below = relative.empty() ? name : relative + L"\\" + name;
        const bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        found.push_back({below, folder + L"\\" + name, is_folder});
        // Folders that are reparse points are listed but not entered, so links are not followed
        // into other trees and cannot loop.
        if (is_folder && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) walk(long_root, below, found);
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
}

std::wstring long_form(const fs::path& path) {
    const std::wstring& given = path.native();
    return given.size() > 2 && given[1] == L':' ? L"\\\\?\\" + given : given;
}

std::vector<tree_entry> walk(const fs::path& root) {
    std::vector<tree_entry> found;
    walk(long_form(root), L"", found);
    return found;
}

}  // namespace

void remove_tree(const fs::path& root) {
    // Read-only files (kept originals among them) go only once writable;
    // the deepest go first, so that each folder is empty when it goes.
    const std::vector<tree_entry> found = walk(root);
    // Walking the pre-order list backwards visits every entry before the folder holding it.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        ::SetFileAttributesW(it->path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (it->is_folder) {
            ::RemoveDirectoryW(it->path.c_str());
        } else {
            ::DeleteFileW(it->path.c_str());
        }
    }
    const std::wstring whole = long_form(root);
    ::RemoveDirectoryW(whole.c_str());
    // A root that did not exist at the start also passes, so clearing a fresh name is no error.
    if (::GetFileAttributesW(whole.c_str()) != INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("cannot clear " + root.string());
    }
}

// Two scenarios with the same name share one folder, and each new one clears what the last left
// there.
scenario::scenario(const std::wstring& name)
    : root(fs::path(L"C:\\e2e") / name), installer_folder(root / L"installer"), working_folder(root / L"work") {
    remove_tree(root);
    fs::create_directories(installer_folder);
    fs::create_directories(working_folder);
    fs::create_directories(archives());
}

// Overwrites existing copies, so a test can install into a folder it has already used.
void scenario::install_executable(const std::optional<fs::path>& folder) {
    fs::create_directories(folder.value_or(installer_folder));
    fs::copy_file(built_installer(), folder.value_or(installer_folder) / L"patch_installer.exe",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(built_remover(), folder.value_or(installer_folder) / L"patch_remove.exe",
                  fs::copy_options::overwrite_existing);
}

// Copies from beside the test executable under the normal names; it creates no folders, so
// installer_folder must already exist.
void scenario::install_held_executables() {
    fs::copy_file(test_executable_folder() / L"patch_installer_held.exe", installer_folder / L"patch_installer.exe",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(test_executable_folder() / L"patch_remove_held.exe", installer_folder / L"patch_remove.exe",
                  fs::copy_options::overwrite_existing);
}

void scenario::write_config(const config_fields& fields) const {
    write_file(archives() / L"config.json", config_text(fields));
}

watched_run scenario::run_remover() const {
    // The program runs with the work folder as its current folder; a program that could not be
    // started makes the test throw.
    watched_run result = run_answering_boxes(L"\"" + remover().wstring() + L"\"", working_folder.wstring());
    if (!result.started) {
        throw std::runtime_error("the remover did not start: error " + std::to_string(::GetLastError()));
    }
    return result;
}

watched_run scenario::run(const std::wstring& arguments) const {
    // The path is quoted so folders with spaces stay one argument; arguments follow after one
    // space and are passed as given.
    std::wstring command = L"\"" + installer().wstring() + L"\"";
    if (!arguments.empty()) command += L" " + arguments;
    watched_run result = run_answering_boxes(command, working_folder.wstring());
    if (!result.started) {
        throw std::runtime_error("the installer did not start: error " + std::to_string(::GetLastError()));
    }
    return result;
}

std::wstring from_utf8(const std::string& utf8) {
    // The first call only measures and the second fills; empty input gives an empty string.
    int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
    return out;
}

std::string to_utf8(const std::wstring& text) {
    int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // Binary mode writes the bytes exactly, without newline translation; an existing file is
    // truncated.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Maps each relative path to "<folder>" or to the file's bytes, read through the long form so that
// entries past MAX_PATH are included too.
tree_snapshot snapshot(const fs::path& root) {
    tree_snapshot tree;
    for (const tree_entry& entry : walk(root)) {
        const std::wstring& relative = entry.relative;
        if (entry.is_folder) {
            tree[relative] = "<folder>";
            continue;
        }
        std::string bytes = read_file(entry.path);
        if (bytes.size() > 200) {
            // Large files by size and digest (FNV-1a), so that a failure
            // report stays readable.
            std::uint64_t hash = 14695981039346656037ull;
            for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
            // For example, a 201-byte file becomes "<201 bytes, digest N>", N being its 64-bit
            // FNV-1a value.
            bytes = "<" + std::to_string(bytes.size()) + " bytes, digest " + std::to_string(hash) + ">";
        }
        tree[relative] = std::move(bytes);
    }
    return tree;
}

// Reports each added, changed and removed entry on its own rather than one overall mismatch.
void expect_same_tree(const tree_snapshot& after, const tree_snapshot& before) {
    for (const auto& [place, bytes] : after) {
        const auto was = before.find(place);
        if (was == before.end()) {
            ADD_FAILURE() << "new: " << to_utf8(place);
        } else if (was->second != bytes) {
            ADD_FAILURE() << "changed: " << to_utf8(place) << ": [" << was->second << "] became [" << bytes << "]";
        }
    }
    for (const auto& [place, bytes] : before) {
        if (!after.count(place)) ADD_FAILURE() << "gone: " << to_utf8(place);
    }
}

void expect_installed(const watched_run& run) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, L"Patch installed. Have fun ;)");
}

void expect_installed_keeping_no_originals(const watched_run& run) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text,
              L"Patch installed. Have fun ;)\n\nThis patch cannot be removed later: its author chose not to keep the "
              L"game's files it replaced, so there is nothing to put back. To undo it, verify the game's files in "
              L"Steam.");
}

void expect_not_found_under_wine(const watched_run& run, const std::wstring& first_line) {
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 2u);
    ASSERT_EQ(run.boxes.size(), 1u);
    const std::wstring& text = run.boxes[0].text;
    // rfind at position 0 tests that the text begins with first_line, a blank line and the start
    // of the Linux advice.
    EXPECT_EQ(text.rfind(first_line + L"\n\nUnder Linux or on a Steam Deck, ", 0), 0u) << text;
    EXPECT_NE(text.find(L"\"protontricks-launch --appid "), std::wstring::npos) << text;
}

// Returns the log up to its first "linux steam: " line and checks that the log ends with the line
// reporting no install folders; when that line is absent, the whole log is returned and the first
// check fails.
std::string steam_lines_of_log(const std::string& log) {
    const std::size_t linux_part = log.find("linux steam: ");
    const std::string steam = log.substr(0, linux_part);
    const std::string ending = "linux steam: no install folders found\r\n";
    EXPECT_NE(linux_part, std::string::npos) << log;
    EXPECT_TRUE(log.size() >= ending.size() && log.compare(log.size() - ending.size(), ending.size(), ending) == 0)
        << log;
    return steam;
}

fs::path unix_home() {
    wchar_t value[1024] = {};
    // A value of 1024 units or more makes the length 1024 or larger, which leaves home empty and
    // ends in the throw below.
    const DWORD length = ::GetEnvironmentVariableW(L"WINEHOMEDIR", value, 1024);
    std::wstring home(value, length < 1024 ? length : 0);
    if (home.rfind(L"\\??\\", 0) == 0) home.erase(0, 4);
    if (home.empty()) throw std::runtime_error("Wine reports no Unix home (WINEHOMEDIR)");
    return home;
}

linux_home::linux_home(std::vector<std::pair<std::wstring, std::wstring>> proton_variables) {
    const fs::path home = unix_home();
    // Not the machine's own home: CTest gives the cases one of their own.
    if (home.wstring().find(L"linux_home") == std::wstring::npos) {
        throw std::runtime_error("the Unix home is not the tests' own: run these cases through CTest");
    }
    // The two patterns cover hidden entries, while .[!.]* skips . and .., and all the others.
    run_unix("rm -rf " + unix_path(home) + "/.[!.]* " + unix_path(home) + "/*");
    set(std::move(proton_variables));
}

// Each name is recorded so the destructor can clear it; the destructor removes the variables and
// does not bring back values they had before.
void linux_home::set(std::vector<std::pair<std::wstring, std::wstring>> proton_variables) {
    for (const auto& [name, value] : proton_variables) {
        ::SetEnvironmentVariableW(name.c_str(), value.c_str());
        names_.push_back(name);
    }
}

linux_home::~linux_home() {
    for (const std::wstring& name : names_) ::SetEnvironmentVariableW(name.c_str(), nullptr);
}

// Taken by value, so removing the log entry leaves the caller's snapshots untouched.
void expect_unchanged_but_log(tree_snapshot before, tree_snapshot after) {
    before.erase(L"work\\install_log.log");
    after.erase(L"work\\install_log.log");
    EXPECT_EQ(after, before);
}

void wait_until_held(const fs::path& path) {
    // Minutes, not seconds: a program started on a busy machine may take that long.
    const ULONGLONG deadline = ::GetTickCount64() + 120000;
    while (::GetTickCount64() < deadline) {
        HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        // A sharing violation means another open handle excludes read or write sharing, i.e.
        // something holds the file; any other failure, such as the file not existing yet, keeps
        // the wait going.
        if (probe == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) return;
        // The probe's own handle is closed before the next try, so it never counts as the holder.
        if (probe != INVALID_HANDLE_VALUE) ::CloseHandle(probe);
        ::Sleep(10);
    }
    throw std::runtime_error("nothing came to hold " + path.string() + " within two minutes");
}

void set_user_string(const std::wstring& sub_key, const std::wstring& name, const std::wstring& value) {
    // The size in bytes includes the terminating null.
    LSTATUS status = ::RegSetKeyValueW(HKEY_CURRENT_USER, sub_key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot set a registry value");
}

// The result is ignored, so deleting a key that does not exist is no error.
void delete_user_tree(const std::wstring& sub_key) { ::RegDeleteTreeW(HKEY_CURRENT_USER, sub_key.c_str()); }

namespace {

// Single quotes for the shell, with any quote inside closed and reopened.
std::string quoted(const std::string& text) {
    std::string out = "'";
    // A quote inside closes the string, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string unix_path(const fs::path& path) {
    using unix_name_call = char*(CDECL*)(LPCWSTR);
    // Looked up once in kernel32 and kept in a static; it is absent when not running under Wine.
    static const auto unix_name = reinterpret_cast<unix_name_call>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix_name) throw std::runtime_error("not under Wine: no Unix side to make links on");
    // Wine names only what exists: the rest is added as it is.
    std::string rest;
    // Climbs towards the root until Wine can name a path, then adds the remaining names: for
    // C:\e2e\x\new.txt with new.txt not yet made, the Unix name of C:\e2e\x gets /new.txt
    // appended.
    for (fs::path at = path;; at = at.parent_path()) {
        if (char* name = unix_name(at.wstring().c_str())) {
            std::string result(name);
            ::HeapFree(::GetProcessHeap(), 0, name);
            return result + rest;
        }
        // The root is its own parent, so reaching it with no name found ends the search.
        if (at == at.parent_path()) throw std::runtime_error("no Unix path for " + path.string());
        rest = "/" + to_utf8(at.filename().wstring()) + rest;
    }
}

void run_unix(const std::string& commands) {
    static int runs = 0;
    // Process id and a per-process counter give each script its own name.
    const fs::path script = fs::path(L"C:\\e2e_reports") / (L"unix_" + std::to_wstring(::GetCurrentProcessId()) +
                                                           L"_" + std::to_wstring(++runs) + L".sh");
    const fs::path done = script.wstring() + L".done";
    fs::create_directories(script.parent_path());
    // An old marker is removed first, so it cannot end the wait below early.
    fs::remove(done);
    // With set -e, the marker file is written only when every command succeeded; a failing command
    // leaves it unwritten, and the wait below then throws after about ten seconds.
    write_file(script, "set -e\n" + commands + "\ntouch " + quoted(unix_path(done)) + "\n");
    std::wstring command = L"/bin/sh " + from_utf8(unix_path(script));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The process handles are closed without waiting; completion is known only through the marker
    // file.
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        throw std::runtime_error("cannot start /bin/sh: error " + std::to_string(::GetLastError()));
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int waited = 0; !fs::exists(done); waited += 10) {
        if (waited > 10000) throw std::runtime_error("the Unix commands did not finish: " + commands);
        ::Sleep(10);
    }
}

void make_unix_link(const fs::path& link, const std::string& target) {
    // The target is passed as given, as Unix text, while the link's own place is converted from
    // its Windows path.
    run_unix("mkdir -p " + quoted(unix_path(link.parent_path())) + " && ln -s " + quoted(target) + " " +
             quoted(unix_path(link)));
}

bool is_unix_link(const fs::path& path) {
    const fs::path answer = fs::path(L"C:\\e2e_reports") / L"is_link.txt";
    fs::remove(answer);
    // The shell writes yes or no into a file of fixed name, which the test then reads back.
    run_unix("if [ -L " + quoted(unix_path(path)) + " ]; then echo yes; else echo no; fi > " +
             quoted(unix_path(answer)));
    return read_file(answer).rfind("yes", 0) == 0;
}

fs::path prepared_folder(const std::wstring& name) {
    fs::path folder = fs::path(L"C:\\e2e_links") / name;
    // These folders come from the prefix set-up, not from the tests; one without archives makes
    // the test throw.
    if (!fs::exists(folder / L"archives")) throw std::runtime_error("the prefix set-up left no " + folder.string());
    return folder;
}

background_program::background_program(const fs::path& executable, const std::wstring& arguments) {
    // The path is quoted and followed by the arguments, and the whole is passed to the new process
    // as its command line.
    std::wstring command = L"\"" + executable.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(executable.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process_)) {
        throw std::runtime_error("cannot start " + executable.string() + ": error " + std::to_string(::GetLastError()));
    }
    ::WaitForInputIdle(process_.hProcess, 2000);
}

background_program::~background_program() {
    ::TerminateProcess(process_.hProcess, 0);
    ::WaitForSingleObject(process_.hProcess, 5000);
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
}

registered_game::registered_game(const std::string& registry_key_utf8, const std::wstring& install_path)
    : sub_key_(L"Software\\Wavelorn\\" + from_utf8(registry_key_utf8)) {
    // The value is written under HKEY_CURRENT_USER; the destructor deletes the whole sub key
    // again.
    set_user_string(sub_key_, L"InstallPath", install_path);
}

registered_game::~registered_game() { delete_user_tree(sub_key_); }

interference::interference(const std::vector<std::wstring>& arguments, const std::wstring& process) {
    static int made = 0;
    const fs::path reports = L"C:\\e2e_reports";
    fs::create_directories(reports);
    // Process id and a per-process counter give each interferer its own report file; an old report
    // of that name is removed first.
    report_ = reports / (std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++made) + L".txt");
    fs::remove(report_);
    std::wstring command = L"\"" + report_.wstring() + L"\" \"" + process + L"\"";
    // The command line is the report path, the process to watch and then each argument, each in
    // quotes.
    for (const std::wstring& argument : arguments) command += L" \"" + argument + L"\"";
    program_ = std::make_unique<background_program>(built_interferer(), command);
    // Waits up to about ten seconds for the interferer to write "watching" before any case relies
    // on it.
    for (int i = 0; i < 1000 && report().find("watching") == std::string::npos; ++i) ::Sleep(10);
    if (report().find("watching") == std::string::npos) throw std::runtime_error("the interferer did not start");
}

bool interference::acted() const { return report().find("acted: ") != std::string::npos; }

// Polls for about thirty seconds: "frozen: " means success and "late" means the moment was missed.
bool interference::wait_until_frozen() const {
    for (int i = 0; i < 3000; ++i) {
        const std::string text = report();
        if (text.find("frozen: ") != std::string::npos) return true;
        if (text.find("late") != std::string::npos) return false;
        ::Sleep(10);
    }
    return false;
}

std::string interference::report() const { return read_file(report_); }

std::wstring interference::subject() const {
    const std::string text = report();
    const std::size_t at = text.find("acted: ");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find('\n', at);
    // 7 is the length of "acted: ": the rest of that line is the subject, or the rest of the
    // report when no newline follows.
    return from_utf8(text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7));
}

// The variables are set in this process, so every program started while the hold_point lives
// inherits them; each hold gets its own file name, and stale .reached and .release files are
// removed first.
hold_point::hold_point(const std::wstring& record) {
    static int holds = 0;
    file_ = fs::path(L"C:\\e2e_reports") /
            (L"hold_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++holds));
    fs::create_directories(file_.parent_path());
    fs::remove(file_.wstring() + L".reached");
    fs::remove(file_.wstring() + L".release");
    ::SetEnvironmentVariableW(L"PATCH_HOLD_AT", record.c_str());
    ::SetEnvironmentVariableW(L"PATCH_HOLD_FILE", file_.c_str());
}

hold_point::~hold_point() {
    ::SetEnvironmentVariableW(L"PATCH_HOLD_AT", nullptr);
    ::SetEnvironmentVariableW(L"PATCH_HOLD_FILE", nullptr);
    // Releases a program still held when the test ends, so that it is not left waiting for a
    // release that never comes.
    if (!fs::exists(file_.wstring() + L".release")) let_go();
}

// Polls every 5 ms for the .reached file; false when timeout_ms passes without it.
bool hold_point::wait_until_holding(DWORD timeout_ms) const {
    const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
    while (!fs::exists(file_.wstring() + L".reached")) {
        if (::GetTickCount64() > deadline) return false;
        ::Sleep(5);
    }
    return true;
}

void hold_point::let_go() { write_file(file_.wstring() + L".release", "go"); }

// Writes "kill" where let_go writes "go", so the held program can tell the two requests apart.
void hold_point::end_run() { write_file(file_.wstring() + L".release", "kill"); }

// attempt returns false when the interferer came too late; three such attempts make the test fail
// rather than pass without having checked anything.
void run_until_interfered(const std::function<bool()>& attempt) {
    for (int tries = 0; tries < 3; ++tries) {
        if (attempt()) return;
        std::printf("the interferer came too late (a busy machine); the case is laid out and run again\n");
    }
    ADD_FAILURE() << "the interferer came too late three times: the case was never tried at its moment";
}
