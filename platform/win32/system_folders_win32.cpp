/*
 * Asks Windows for the temporary, Windows and per-user application data folders and returns each
 * as UTF-8, or an empty string when the call fails.
 */
#include "system_folders_win32.h"
#include "win32_text.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace ql {

namespace {

// Trailing backslashes go, except a drive root's: "C:\" has three characters and keeps its own,
// since "C:" would mean the drive's current folder.
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    // The buffer is the caller's to free, also when the call fails.
    const HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::string folder = SUCCEEDED(hr) && path ? win32::narrow(std::wstring_view(path)) : std::string();
    CoTaskMemFree(path);
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

} // namespace

std::string Win32SystemFolders::tempFolder() {
    wchar_t path[MAX_PATH + 2] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, path);
    // A count above the buffer's size is the room needed, with no usable text in path. The
    // backslash GetTempPathW ends with stays on, unlike in the other folders.
    return n == 0 || n > MAX_PATH + 1 ? std::string() : win32::narrow(std::wstring_view(path, n));
}

std::string Win32SystemFolders::windowsFolder() {
    wchar_t path[MAX_PATH + 1] = {};
    const UINT n = GetWindowsDirectoryW(path, MAX_PATH + 1);
    std::string folder = n == 0 || n > MAX_PATH ? std::string() : win32::narrow(std::wstring_view(path, n));
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string Win32SystemFolders::localAppDataFolder() { return knownFolder(FOLDERID_LocalAppData); }

std::string Win32SystemFolders::roamingAppDataFolder() { return knownFolder(FOLDERID_RoamingAppData); }

} // namespace ql
