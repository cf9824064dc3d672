#pragma once
// The journal as a run sees it: read whole when the run starts, then
// appended to, each record on the disk before the run goes on, so that the
// journal is ahead of every change it describes; cut back when a run is put
// back, deleted when nothing is left to record. The Windows edge keeps it
// in the game folder (installer/deploy/windows/journal_file.hpp); the tests
// keep it in memory.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

// A journal operation that failed, with the system's own words for why.
class journal_error : public std::runtime_error {
public:
    explicit journal_error(std::wstring system_text)
        : std::runtime_error("the journal could not be written"), system_text_(std::move(system_text)) {}
    const std::wstring& system_text() const { return system_text_; }

private:
    std::wstring system_text_;
};

struct journal_operations {
    std::wstring path;  // in full, for the boxes
    // The whole journal; empty when there is none. Raises
    // stopped_before_change when it is there but cannot be read, or is no
    // file at all.
    std::function<std::string()> read;
    // Appends whole lines and makes sure they are on the disk; a journal
    // that is not there yet starts with its header. Raises journal_error.
    std::function<void(std::string_view records)> append;
    // Its size in bytes; 0 when there is none. Raises journal_error.
    std::function<std::size_t()> size;
    // Drops everything from byte `offset` on. Raises journal_error.
    std::function<void(std::size_t offset)> cut_back_to;
    // Deletes it, read-only or not. Raises journal_error.
    std::function<void()> remove;
};
