#pragma once
// Whether the program runs under Wine (or Proton), which says so through
// an export of its ntdll.dll that Windows' own does not have. Looked up at
// run time, so that the executables still load on Windows.
bool running_under_wine();
