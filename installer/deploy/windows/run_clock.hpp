#pragma once
#include <windows.h>

#include <cstdint>

// Now, in FILETIME ticks, as the file system stamps files: when a run began.
inline std::uint64_t run_clock_now() {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
}
