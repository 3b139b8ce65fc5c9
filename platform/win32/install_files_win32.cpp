/*
 * Carries out file and folder operations through the wide-character Windows calls, widening each
 * UTF-8 path on the way in and narrowing listed names on the way out. Failures come back as false
 * or as no value, without the system's error code. Whole files are read and written in one call
 * each, through handles that an owner object closes on every return.
 */
#include "install_files_win32.h"
#include "win32_owners.h"
#include "win32_text.h"

#include <windows.h>

namespace ql {
namespace {

using win32::widen;

// Gives INVALID_FILE_ATTRIBUTES when the path is missing or cannot be queried. That value has all
// bits set, the directory bit included, so callers must rule it out before testing a bit.
DWORD attributesOf(const std::string& path) { return GetFileAttributesW(widen(path).c_str()); }

} // namespace

bool Win32InstallFiles::fileExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32InstallFiles::folderExists(const std::string& path) {
    const DWORD a = attributesOf(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32InstallFiles::createFolder(const std::string& path) {
    // Makes the last folder of the path only: its parent must exist, and a folder that is already
    // there counts as failure.
    return CreateDirectoryW(widen(path).c_str(), nullptr) != 0;
}

// Succeeds for an empty folder only, so its files have to be deleted first.
bool Win32InstallFiles::removeFolder(const std::string& path) { return RemoveDirectoryW(widen(path).c_str()) != 0; }

bool Win32InstallFiles::setCurrentFolder(const std::string& path) {
    // The current folder belongs to the whole process: relative paths given to the other methods
    // resolve against it afterwards.
    return SetCurrentDirectoryW(widen(path).c_str()) != 0;
}

bool Win32InstallFiles::setNormalAttributes(const std::string& path) {
    // Clears the read-only attribute among others; DeleteFileW refuses a file that carries it.
    return SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
}

bool Win32InstallFiles::deleteFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) != 0; }

bool Win32InstallFiles::copyFile(const std::string& from, const std::string& to) {
    // FALSE lets the copy overwrite an existing target.
    return CopyFileW(widen(from).c_str(), widen(to).c_str(), FALSE) != 0;
}

bool Win32InstallFiles::renameFile(const std::string& from, const std::string& to) {
    // Fails when the target already exists, unlike replaceFile.
    return MoveFileW(widen(from).c_str(), widen(to).c_str()) != 0;
}

std::optional<std::vector<std::string>> Win32InstallFiles::ordinaryFiles(const std::string& folder) {
    WIN32_FIND_DATAW found{};
    std::string pattern = folder;
    // "C:\App" and "C:\App\" both end up as "C:\App\*". An empty folder name gives "*", which
    // lists the current folder.
    if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
    HANDLE h = FindFirstFileW(widen(pattern + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        // An existing empty folder still lists "." and "..": failing here means it cannot be listed.
        return std::nullopt;
    }
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            names.push_back(win32::narrow(found.cFileName));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

bool Win32InstallFiles::writeFile(const std::string& path, const std::string& contents) {
    // CREATE_ALWAYS empties an existing file at once, so a write that fails later does not leave
    // the old contents behind. Sharing is 0: nobody else can open the file meanwhile.
    win32::HandleOwner file(
        CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        (void)file.release(); // INVALID_HANDLE_VALUE is not the owner's "none"; nothing to close
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    // A short write counts as failure, and success is reported only after the data has been
    // flushed to the disk.
    return ok && written == contents.size() && FlushFileBuffers(file.get());
}

std::optional<std::string> Win32InstallFiles::readFile(const std::string& path) {
    win32::HandleOwner file(CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        (void)file.release();
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    // Anything above 2 GiB less one byte is refused, which keeps the size within the DWORD that
    // ReadFile takes.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return std::nullopt;
    std::string contents(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // An empty file skips the read and comes back as an empty string, distinct from no value.
    if (!contents.empty() &&
        (!ReadFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &read, nullptr) ||
         read != contents.size()))
        return std::nullopt;
    return contents;
}

bool Win32InstallFiles::replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Opened for writing and deletion with nothing shared: that fails with a sharing violation while any
// other handle is open on the file, and for a program file while the program runs (its image is
// mapped). A read-only file refuses write access, so it is asked for deletion alone.
bool Win32InstallFiles::inUse(const std::string& path) {
    for (const DWORD access : {static_cast<DWORD>(GENERIC_WRITE | DELETE), static_cast<DWORD>(DELETE)}) {
        HANDLE h = CreateFileW(widen(path).c_str(), access, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            // Opening with DELETE access removes nothing by itself; the probe's handle is closed
            // at once so that it does not block the caller's next step.
            CloseHandle(h);
            return false;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
        // Only a denied access moves on to the second, weaker request. Other errors, such as a
        // missing file, mean not in use.
        if (error != ERROR_ACCESS_DENIED) return false;
    }
    return false;
}

} // namespace ql
