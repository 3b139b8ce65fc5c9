#include "programs_win32.h"
#include "win32_owners.h"
#include "win32_text.h"

#include <windows.h>

namespace ql {

bool Win32Programs::start(const std::string& program, const std::optional<std::string>& argument) {
    // The program is named on its own as well as quoted on the command line, so that a path with
    // blanks ("C:\Program Files\...") can never start a program named by its first word.
    std::wstring commandLine = L"\"" + win32::widen(program) + L"\"";
    if (argument) commandLine += L" \"" + win32::widen(*argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(win32::widen(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool Win32Programs::windowExists(const std::string& caption) {
    return FindWindowW(nullptr, win32::widen(caption).c_str()) != nullptr;
}

bool Win32Programs::mutexExists(const std::string& name) {
    win32::HandleOwner mutex(OpenMutexW(SYNCHRONIZE, FALSE, win32::widen(name).c_str()));
    // A mutex that exists but may not be opened by us still exists.
    return mutex || GetLastError() == ERROR_ACCESS_DENIED;
}

} // namespace ql
