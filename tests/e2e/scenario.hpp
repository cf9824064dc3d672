#pragma once
// A folder of its own for one end-to-end case under C:\e2e, with a copy of the
// real installer, its archives folder and a working folder, plus helpers for
// the registry and for reading back what the run left.
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>
#include <map>
#include <optional>
#include <string>

#include "tools/box_watch.hpp"

namespace fs = std::filesystem;

// The five members as a config.json object, and the patch's name when it
// has one.
struct config_fields {
    std::string game_name = "Sample Game";
    std::string process_name = "SampleGame.exe";
    std::string data_directory = "data";
    std::string registry_key = "e2e-not-registered";
    std::string steam_id = "4000";
    std::optional<std::string> patch_name = std::nullopt;
};
std::string config_text(const config_fields& fields);

class scenario {
public:
    // Starts from an empty folder C:\e2e\<name>; the installer goes to
    // <root>\installer, the run's working folder is <root>\work.
    explicit scenario(const std::wstring& name);

    fs::path root;
    fs::path installer_folder;
    fs::path working_folder;

    fs::path archives() const { return installer_folder / L"archives"; }
    fs::path installer() const { return installer_folder / L"patch_installer.exe"; }
    fs::path remover() const { return installer_folder / L"patch_remove.exe"; }

    // Copies the built installer and remover to `folder` (default:
    // installer_folder).
    void install_executable(const std::optional<fs::path>& folder = std::nullopt);
    // The installer and the remover that hold at a journal record when a
    // hold_point asks, in place of the shipped ones.
    void install_held_executables();
    void write_config(const config_fields& fields) const;

    watched_run run(const std::wstring& arguments = L"") const;
    watched_run run_remover() const;
};

std::wstring from_utf8(const std::string& utf8);
std::string to_utf8(const std::wstring& text);

// Removes `root` and all below it, read-only files too.
void remove_tree(const fs::path& root);

void write_file(const fs::path& path, const std::string& bytes);
std::string read_file(const fs::path& path);

// Every file and folder below `root`, by relative path: a file's bytes, or
// "<folder>". Two equal snapshots mean a byte-identical tree.
using tree_snapshot = std::map<std::wstring, std::string>;
tree_snapshot snapshot(const fs::path& root);

// `after` equals `before`; otherwise each entry that differs is named.
void expect_same_tree(const tree_snapshot& after, const tree_snapshot& before);

// A finished patch, seen the way a player sees it: status 0 alone proves
// nothing (a crash under Wine can end with 0), so the one box must say so.
void expect_installed(const watched_run& run);
// The same for a patch that keeps no originals: the box says at once that it
// cannot be removed later.
void expect_installed_keeping_no_originals(const watched_run& run);

// The not-found box under Wine: the installer's (or the remover's) own line as its
// first line, then the paragraph of the Linux Steam search.
void expect_not_found_under_wine(const watched_run& run, const std::wstring& first_line);

// The install log's lines of the Steam search, without the Linux search's
// that follow them under Wine; those must end saying nothing was found.
std::string steam_lines_of_log(const std::string& log);

// The Unix home of the runs, as a Windows path. Wine derives each program's
// WINEHOMEDIR from the Unix HOME it starts with, which a program cannot
// change for the programs it starts: CTest gives the test program a HOME of
// its own, and the cases lay out their Linux Steam below it.
fs::path unix_home();

// For as long as this lives, the home is empty but for what a case lays
// out, and runs see the given Proton variables.
class linux_home {
public:
    explicit linux_home(std::vector<std::pair<std::wstring, std::wstring>> proton_variables = {});
    ~linux_home();
    void set(std::vector<std::pair<std::wstring, std::wstring>> proton_variables);
    linux_home(const linux_home&) = delete;
    linux_home& operator=(const linux_home&) = delete;

private:
    std::vector<std::wstring> names_;
};

// `after` equals `before` but for the install log in the working folder,
// which a Steam search writes.
void expect_unchanged_but_log(tree_snapshot before, tree_snapshot after);

// Waits (up to two minutes) until another program holds `path` so that it cannot
// be opened for reading and writing.
void wait_until_held(const fs::path& path);

// A console program's exit status and what it wrote to its standard output
// and error, as UTF-8.
struct captured_run {
    DWORD exit_code = 0;
    bool timed_out = false;  // ended by force after 30 s
    std::string output;
};
captured_run run_capturing(const std::wstring& command_line);

// Build output next to the test executable.
fs::path built_installer();
fs::path built_patch_check();
fs::path built_remover();
fs::path built_stand_in_game();
fs::path built_interferer();

// HKEY_CURRENT_USER helpers.
void set_user_string(const std::wstring& sub_key, const std::wstring& name, const std::wstring& value);
void delete_user_tree(const std::wstring& sub_key);

// An installer folder made by the prefix set-up, whose archives hold what
// Windows programs cannot make under Wine: symbolic links (Wine's
// CreateSymbolicLinkW makes none) and names Windows forbids.
//   escape: archives\escape.txt -> ..\secret.txt ("outside the archives folder")
//   inside: archives\data\alias.txt -> real.txt ("the real file")
//   folder: archives\linked -> ..\elsewhere, a folder holding hidden.txt
//   twins:  archives\level.pak ("lower") and archives\LEVEL.pak ("upper")
//   configs: archives\config.json ("{}", for the test to fill in) and
//           archives\Config.json ("the author's other file")
//   odd_<name with _ for other than letters and digits>: archives\<name>
//           for what?.txt, a:b.txt, CON.txt, tab<TAB>here.txt and end.
fs::path prepared_folder(const std::wstring& name);

// The Unix side of Wine, where the links that Windows programs cannot make
// under Wine are made: the Unix path of a Windows path, and shell commands
// run there. A Unix program's end cannot be waited for from Windows, so
// run_unix waits (up to 10 s) for the mark its last command leaves.
std::string unix_path(const fs::path& path);
void run_unix(const std::string& commands);
// A symbolic link at `link` to `target` (a Unix path, or one relative to
// the link's folder).
void make_unix_link(const fs::path& link, const std::string& target);
// Whether `path` is a symbolic link, dangling or not (Wine shows neither).
bool is_unix_link(const fs::path& path);

// A program started from `executable` and ended when this goes out of scope.
class background_program {
public:
    background_program(const fs::path& executable, const std::wstring& arguments = L"");
    ~background_program();
    background_program(const background_program&) = delete;
    background_program& operator=(const background_program&) = delete;

private:
    PROCESS_INFORMATION process_{};
};

// tools/interferer.cpp, started for one run and watching for its moment
// before this returns; ended, with whatever it still holds, when this goes
// out of scope. Its report lies outside every scenario's folder.
class interference {
public:
    // `arguments`: the moment and the actions, as the interferer takes them.
    explicit interference(const std::vector<std::wstring>& arguments,
                          const std::wstring& process = L"patch_installer.exe");
    // Whether it acted at its moment (false: too late, or not yet).
    bool acted() const;
    // Waits (up to 30 s) until it has frozen the run; false when it never did.
    bool wait_until_frozen() const;
    std::string report() const;
    // The file it acted on, when it acted on one.
    std::wstring subject() const;

private:
    fs::path report_;
    std::unique_ptr<background_program> program_;
};

// While this lives, a run started from a scenario's held executables
// (install_held_executables) holds right after the journal record `record`
// (its first word or words, as "set aside" or "run\tremove") is on the
// disk, until it is let go or ended: a moment of the run reached by holding
// the run there, however busy the machine. Lets a held run go when it ends.
class hold_point {
public:
    explicit hold_point(const std::wstring& record);
    ~hold_point();
    hold_point(const hold_point&) = delete;
    hold_point& operator=(const hold_point&) = delete;

    // Waits until a run holds here; false after `timeout_ms`.
    bool wait_until_holding(DWORD timeout_ms = 120000) const;
    void let_go();
    // The run ends at once, as in a power cut.
    void end_run();

private:
    fs::path file_;
};

// Runs a case whose interferer a busy machine may delay past its moment:
// `attempt` lays the case out, runs it and returns whether its interferer
// acted, making its assertions only then. Up to three attempts; a test whose
// interferer never acted fails, saying so.
void run_until_interfered(const std::function<bool()>& attempt);

// A unique sub-key under Software\Wavelorn, removed again at the end.
class registered_game {
public:
    registered_game(const std::string& registry_key_utf8, const std::wstring& install_path);
    ~registered_game();
    registered_game(const registered_game&) = delete;
    registered_game& operator=(const registered_game&) = delete;

private:
    std::wstring sub_key_;
};
