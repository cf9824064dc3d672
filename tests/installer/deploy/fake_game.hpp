#pragma once
// A game folder in memory for the transaction's decisions: files (by their
// stamps and when they were made) and folders by place, names compared
// ignoring ASCII case as Windows does, links that must never be acted
// through, and a journal file beside them. The runs' stages are played on it
// the way the Windows edge plays them on disk.
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "installer/deploy/game_survey.hpp"
#include "installer/deploy/journal_format.hpp"
#include "installer/deploy/journal_operations.hpp"
#include "installer/deploy/plan.hpp"
#include "installer/deploy/undo.hpp"

inline std::wstring ascii_fold(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (c == L'/') c = L'\\';
    }
    return out;
}

// Raised by an operation after the last one a crash lets happen.
struct simulated_crash : std::exception {};

// How many more operations (on files and on the journal) may happen before
// the power goes; none: no crash. Once it has gone, every operation fails
// and changes nothing.
struct crash_point {
    std::optional<std::size_t> operations_left;
    // The journal write that the crash interrupts is torn half way.
    bool tear_last_write = true;

    bool comes_now() const { return operations_left && *operations_left == 0; }
    void step() {
        if (!operations_left) return;
        if (*operations_left == 0) {
            tear_last_write = false;  // a write torn once: nothing more reaches the disk
            throw simulated_crash();
        }
        --*operations_left;
    }
};

struct fake_game {
    std::map<std::wstring, file_stamp> files;  // by place, as spelled
    std::map<std::wstring, std::uint64_t> created;  // by place; absent: long ago
    // What a file holds, by place, where a file holds what another did (Steam
    // put an original back); absent: what it holds is its own, told by its time.
    std::map<std::wstring, std::uint64_t> bytes;
    std::set<std::wstring> folders;
    std::set<std::wstring> links;  // folded places of files or folders that are links
    std::set<std::wstring> busy;   // folded places whose file cannot be moved or removed
    std::string journal;           // the journal's bytes; empty: none
    std::uint64_t clock = 1'000'000'000'000;  // now, for what is made (FILETIME ticks: past any rounding)
    case_fold fold = ascii_fold;
    crash_point* crash = nullptr;

    // The game folder as a player sees it: the journal is not compared.
    friend bool operator==(const fake_game& a, const fake_game& b) {
        return a.files == b.files && a.folders == b.folders;
    }

    std::optional<std::wstring> file_named(const std::wstring& place) const {
        for (const auto& [name, stamp] : files) {
            if (fold(name) == fold(place)) return name;
        }
        return std::nullopt;
    }
    std::optional<std::wstring> folder_named(const std::wstring& place) const {
        for (const std::wstring& folder : folders) {
            if (fold(folder) == fold(place)) return folder;
        }
        return std::nullopt;
    }
    bool folder_exists(const std::wstring& place) const { return place.empty() || folder_named(place).has_value(); }
    void add_file(const std::wstring& place, file_stamp stamp) {
        for (std::size_t at = place.find(L'\\'); at != std::wstring::npos; at = place.find(L'\\', at + 1)) {
            if (!folder_exists(place.substr(0, at))) folders.insert(place.substr(0, at));
        }
        files[place] = stamp;
    }
    std::uint64_t bytes_of(const std::wstring& name) const {
        const auto held = bytes.find(name);
        return held == bytes.end() ? files.at(name).last_write : held->second;
    }
    bool same_bytes(const std::wstring& place, const std::wstring& other) const {
        const auto a = file_named(place);
        const auto b = file_named(other);
        return a && b && files.at(*a).size == files.at(*b).size && bytes_of(*a) == bytes_of(*b);
    }
    // What a player finds in each file, whatever its time: by place, its size
    // and what it holds.
    std::map<std::wstring, std::pair<std::uint64_t, std::uint64_t>> contents() const {
        std::map<std::wstring, std::pair<std::uint64_t, std::uint64_t>> seen;
        for (const auto& [name, stamp] : files) seen[name] = {stamp.size, bytes_of(name)};
        return seen;
    }
    // Steam's verification: `place` gets back the bytes of the game's file
    // `original`, written now.
    void verify_as_steam(const std::wstring& place, const std::pair<std::uint64_t, std::uint64_t>& original) {
        const std::wstring name = file_named(place).value_or(place);
        files[name] = {original.first, ++clock};
        created[name] = clock;
        bytes[name] = original.second;
    }
    // A file made now, as a copy makes it.
    void make_file(const std::wstring& place, file_stamp stamp) {
        files[place] = stamp;
        bytes.erase(place);
        created[place] = ++clock;
    }

    game_survey survey(const std::vector<std::wstring>& places) const {
        return survey_folders(folders_of(places), fold, [this](const std::wstring& folder) {
            std::vector<surveyed_entry> entries;
            const std::wstring prefix = folder.empty() ? L"" : fold(folder) + L"\\";
            auto directly_inside = [&](const std::wstring& place) {
                const std::wstring folded = fold(place);
                return folded.rfind(prefix, 0) == 0 && folded.find(L'\\', prefix.size()) == std::wstring::npos &&
                       folded.size() > prefix.size();
            };
            for (const auto& [place, stamp] : files) {
                if (directly_inside(place)) entries.push_back({place.substr(prefix.size()), false, false, stamp});
            }
            for (const std::wstring& place : folders) {
                if (directly_inside(place)) entries.push_back({place.substr(prefix.size()), true, false, {}});
            }
            return entries;
        });
    }

    std::optional<disk_entry> entry_at(const std::wstring& place) const {
        const bool link = links.count(fold(place)) > 0;
        if (const auto name = file_named(place)) {
            const auto made = created.find(*name);
            return disk_entry{false, link, files.at(*name), made == created.end() ? 0 : made->second};
        }
        if (folder_named(place)) return disk_entry{true, link, {}, 0};
        return std::nullopt;
    }

    void step() {
        if (crash) crash->step();
    }

    disk_operations operations() {
        disk_operations disk;
        disk.look = [this](const std::wstring& place) { return entry_at(place); };
        disk.remove_file = [this](const std::wstring& place, const ownership& is_ours) {
            step();
            const std::optional<disk_entry> there = entry_at(place);
            if (!there) return disk_outcome::absent;
            if (there->is_folder || there->is_link || !is_ours(*there)) return disk_outcome::not_ours;
            if (busy.count(fold(place))) return disk_outcome::failed;
            const std::wstring name = *file_named(place);
            files.erase(name);
            created.erase(name);
            bytes.erase(name);
            return disk_outcome::done;
        };
        disk.rename = [this](const std::wstring& from, const std::wstring& to, const ownership& is_ours) {
            step();
            const std::optional<disk_entry> there = entry_at(from);
            if (!there) return disk_outcome::absent;
            if (there->is_folder || there->is_link || !is_ours(*there)) return disk_outcome::not_ours;
            if (busy.count(fold(from)) || entry_at(to) || !folder_exists(parent_of(to))) return disk_outcome::failed;
            move_file(*file_named(from), to);
            return disk_outcome::done;
        };
        disk.remove_folder = [this](const std::wstring& place) {
            step();
            const std::optional<disk_entry> there = entry_at(place);
            if (!there) return folder_removal::gone;
            if (!there->is_folder || there->is_link) return folder_removal::not_ours;
            const std::wstring prefix = fold(place) + L"\\";
            for (const auto& [name, stamp] : files) {
                if (fold(name).rfind(prefix, 0) == 0) return folder_removal::not_empty;
            }
            for (const std::wstring& folder : folders) {
                if (fold(folder).rfind(prefix, 0) == 0) return folder_removal::not_empty;
            }
            std::erase_if(folders, [&](const std::wstring& f) { return fold(f) == fold(place); });
            return folder_removal::gone;
        };
        return disk;
    }

    journal_operations journal_ops() {
        journal_operations ops;
        ops.path = L"C:\\Games\\Sample\\patch-journal.txt";
        ops.read = [this] { return journal; };
        ops.append = [this](std::string_view records) {
            if (crash && crash->comes_now() && crash->tear_last_write) {
                // The power goes half way through the write.
                if (journal.empty()) journal = journal_header();
                journal.append(records.substr(0, records.size() / 2));
            }
            step();
            if (journal.empty()) journal = journal_header();
            journal.append(records);
        };
        ops.size = [this] { return journal.size(); };
        ops.cut_back_to = [this](std::size_t offset) {
            step();
            journal.resize(std::min(offset, journal.size()));
        };
        ops.remove = [this] {
            step();
            journal.clear();
        };
        return ops;
    }

    void move_file(const std::wstring& from, const std::wstring& to) {
        const file_stamp stamp = files.at(from);
        const auto made = created.find(from);
        const std::optional<std::uint64_t> when =
            made == created.end() ? std::nullopt : std::optional<std::uint64_t>(made->second);
        const auto held = bytes.find(from);
        const std::optional<std::uint64_t> holds =
            held == bytes.end() ? std::nullopt : std::optional<std::uint64_t>(held->second);
        files.erase(from);
        created.erase(from);
        bytes.erase(from);
        files[to] = stamp;
        if (when) created[to] = *when;
        if (holds) bytes[to] = *holds;
    }

    static std::wstring parent_of(const std::wstring& place) {
        const std::size_t at = place.rfind(L'\\');
        return at == std::wstring::npos ? std::wstring() : place.substr(0, at);
    }
};

// The game before any patch: a file whose name the game spells in other
// capitals than the patch, a folder that stays empty, one with files.
inline fake_game original_game() {
    fake_game game;
    game.add_file(L"bin\\Game.DLL", {20, 1});
    game.add_file(L"readme.txt", {30, 1});
    game.add_file(L"data\\other.txt", {5, 1});
    game.folders.insert(L"empty");
    return game;
}

// The forward stages, as far as `steps` of them (each rename, each folder
// and each file copied is one step): how a run that is interrupted leaves
// the folder. A file copied part way is made, smaller, at the step after
// the last. Returns how far it got.
inline run_stage play_forward(fake_game& game, const run_plan& plan, std::size_t steps) {
    std::size_t done = 0;
    auto step = [&] { return done++ < steps; };
    for (const planned_file& file : plan.files) {
        if (file.aside.empty()) continue;
        if (!step()) return run_stage::planned;
        if (const auto name = game.file_named(file.place)) game.move_file(*name, file.aside);
    }
    if (plan.kind == run_kind::install) {
        for (const std::wstring& folder : plan.folders) {
            if (!step()) return run_stage::set_aside;
            game.folders.insert(folder);
        }
        for (const planned_file& file : plan.files) {
            if (!step()) {
                // Cut short while this file was being written.
                game.make_file(file.place, {file.source_stamp.size / 2, game.clock + 1});
                return run_stage::set_aside;
            }
            game.make_file(file.place, file.source_stamp);
        }
    } else {
        for (const planned_file& file : plan.files) {
            if (file.action != file_action::restore) continue;
            if (!step()) return run_stage::set_aside;
            if (const auto name = game.file_named(file.former)) game.move_file(*name, file.place);
        }
    }
    return run_stage::copied;
}
