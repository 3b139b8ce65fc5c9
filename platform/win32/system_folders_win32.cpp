#include "system_folders_win32.h"
#include "win32_text.h"

#include <windows.h>

namespace ql {

std::string Win32SystemFolders::tempFolder() {
    wchar_t path[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    return n == 0 || n > MAX_PATH + 1 ? std::string() : win32::narrow(std::wstring_view(path, n));
}

std::string Win32SystemFolders::windowsFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(path, MAX_PATH + 1);
    std::string folder = n == 0 || n > MAX_PATH ? std::string() : win32::narrow(std::wstring_view(path, n));
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

} // namespace ql
