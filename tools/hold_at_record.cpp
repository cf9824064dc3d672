// The installer and the remover as the end-to-end tests run them where a
// case needs a moment of the run: linked with this in place of the
// programs' own journal_records_written (which does nothing), a run holds
// right after the journal record PATCH_HOLD_AT is on the disk. It leaves
// PATCH_HOLD_FILE + ".reached" and waits for PATCH_HOLD_FILE + ".release":
// holding "go" it goes on, holding "kill" it ends at once, as in a power
// cut. One hold a run: the first line that begins with the record.
#include <windows.h>

#include <string>
#include <string_view>

#include "installer/deploy/windows/journal_watch.hpp"

namespace {

std::wstring variable(const wchar_t* name) {
    wchar_t value[1024];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

bool begins_a_line(std::string_view records, std::string_view record) {
    for (std::size_t at = 0; at < records.size();) {
        const std::size_t end = records.find('\n', at);
        const std::string_view line = records.substr(at, end == std::string_view::npos ? end : end - at);
        if (line.substr(0, record.size()) == record && (line.size() == record.size() || line[record.size()] == '\t')) {
            return true;
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return false;
}

std::string read_all(const std::wstring& path) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    char text[16] = {};
    DWORD read = 0;
    ::ReadFile(file, text, sizeof text - 1, &read, nullptr);
    ::CloseHandle(file);
    return std::string(text, read);
}

bool held_once = false;

}  // namespace

void journal_records_written(std::string_view records) {
    if (held_once) return;
    const std::wstring record = variable(L"PATCH_HOLD_AT");
    const std::wstring file = variable(L"PATCH_HOLD_FILE");
    if (record.empty() || file.empty()) return;
    std::string wanted;
    for (wchar_t c : record) wanted += static_cast<char>(c);  // records are ASCII words
    if (!begins_a_line(records, wanted)) return;
    held_once = true;
    HANDLE reached = ::CreateFileW((file + L".reached").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (reached != INVALID_HANDLE_VALUE) ::CloseHandle(reached);
    for (;;) {
        const std::string answer = read_all(file + L".release");
        if (answer.rfind("kill", 0) == 0) ::TerminateProcess(::GetCurrentProcess(), 0xDEAD);
        if (answer.rfind("go", 0) == 0) return;
        ::Sleep(2);
    }
}
