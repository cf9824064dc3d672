/*
 * Checks once, on the first call, whether ntdll.dll exports wine_get_version, then keeps the
 * answer.
 */
#include "common/windows/wine_probe.hpp"

#include <windows.h>

bool running_under_wine() {
    static const bool under_wine = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return under_wine;
}
