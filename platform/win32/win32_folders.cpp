#include "win32_folders.h"
#include "win32_compat.h"
#include "win32_text.h"

#include <windows.h>

#include <algorithm>

namespace ql {
namespace {

using win32::narrow;
using win32::widen;

// Paths beyond MAX_PATH need the "\\?\" form, which the system takes without normalising it: only
// for a full path with a drive and backslashes, which is what the search builds.
std::wstring systemPath(const std::string& path) {
    std::wstring w = widen(path);
    if (w.size() >= MAX_PATH - 12 && w.size() > 2 && w[1] == L':' && w.find(L'/') == std::wstring::npos)
        w.insert(0, L"\\\\?\\");
    return w;
}

class FindHandle {
public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    [[nodiscard]] HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() { close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    [[nodiscard]] HANDLE get() const { return h_; }
    [[nodiscard]] bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool close() {
        bool ok = true;
        if (valid()) ok = CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE h_;
};

// The marks of a file that its replacement keeps. A read-only file is not replaced at all.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
constexpr DWORD kMoveFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

std::wstring pendingName(const std::wstring& target) { return target + L".ql-new"; }

bool missingFile(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
}

// A replacement stopped after the old file went and before the new one arrived (as ReplaceFile's two
// renames under Wine could) leaves only the pending file, which is whole: it takes the missing file's
// place. Without MOVEFILE_REPLACE_EXISTING, so that a file that appeared meanwhile stays.
void restorePending(const std::wstring& target) {
    if (!missingFile(target)) return;
    const std::wstring pending = pendingName(target);
    const DWORD attributes = GetFileAttributesW(pending.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    MoveFileExW(pending.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
}

} // namespace

std::optional<std::vector<FolderEntry>> Win32Folders::list(const std::string& folder) {
    countListing();
    std::string pattern = folder;
    if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW data;
    // The basic information leaves out the short 8.3 names, which nothing here uses.
    FindHandle find(FindFirstFileExW(systemPath(pattern).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (find.get() == INVALID_HANDLE_VALUE) {
        // An empty folder still has "." and ".."; only a drive's root can be truly empty.
        if (GetLastError() == ERROR_FILE_NOT_FOUND && exists(folder)) return std::vector<FolderEntry>{};
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool folderEntry = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A folder that is a junction or link leads into another part of the tree (or back up into
        // this one, as "Application Data" does): it is listed as a file would be, never walked.
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entries.push_back({narrow(name), folderEntry && !link});
    } while (FindNextFileW(find.get(), &data));
    if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
    return entries;
}

std::optional<std::string> Win32Folders::readFile(const std::string& path) {
    const std::wstring name = systemPath(path);
    restorePending(name);
    // Shared for deleting too: a browser that replaces its file while it is read here must not fail.
    FileHandle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.valid()) return std::nullopt;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || size.QuadPart > 0x7fffffff) return std::nullopt;
    std::string contents(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t done = 0;
    while (done < contents.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(contents.size() - done, 1u << 24));
        if (!ReadFile(file.get(), contents.data() + done, want, &got, nullptr)) return std::nullopt;
        if (got == 0) break; // the file became shorter meanwhile
        done += got;
    }
    contents.resize(done);
    return contents;
}

bool Win32Folders::exists(const std::string& path) {
    const std::wstring name = systemPath(path);
    restorePending(name);
    return GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Folders::readOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A replacement writes the new file under a temporary name, flushes it, renames it to the pending
// name and then renames that over the old file. Each rename is one step of the file system (ReplaceFile
// is two under Wine, and a kill between them left no file at all), and a file has the pending name only
// once it is whole on the disk, so one found beside a missing file is put in the missing one's place.
bool Win32Folders::replaceFile(const std::string& path, const std::string& contents) {
    const std::wstring target = systemPath(path);
    const std::wstring pending = pendingName(target);
    const std::wstring temporary = target + L".ql-tmp";
    restorePending(target);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    // A temporary file left by an interrupted run may carry the attributes it was given.
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    {
        FileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return false;
        bool ok = true;
        std::size_t done = 0;
        while (ok && done < contents.size()) {
            DWORD wrote = 0;
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(contents.size() - done, 1u << 24));
            ok = WriteFile(file.get(), contents.data() + done, want, &wrote, nullptr) && wrote == want;
            done += wrote;
        }
        // On the disk before it takes the old file's place, so that a crash cannot leave an empty file.
        ok = ok && FlushFileBuffers(file.get());
        if (!file.close() || !ok) {
            DeleteFileW(temporary.c_str());
            return false;
        }
    }
    // The old file's hidden, system and archive marks go with the new contents.
    const DWORD kept = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes & kKeptAttributes;
    const bool moved = (kept == 0 || SetFileAttributesW(temporary.c_str(), kept)) &&
                       MoveFileExW(temporary.c_str(), pending.c_str(), kMoveFlags);
    if (!moved) {
        SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (MoveFileExW(pending.c_str(), target.c_str(), kMoveFlags)) return true;
    // The old file is still there, whole; a new one that cannot take a missing file's place goes too.
    SetFileAttributesW(pending.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(pending.c_str());
    return false;
}

bool Win32Folders::deleteFile(const std::string& path) { return DeleteFileW(systemPath(path).c_str()) != 0; }

bool Win32Folders::createFolder(const std::string& path) {
    const std::wstring folder = systemPath(path);
    if (CreateDirectoryW(folder.c_str(), nullptr)) return true;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> Win32Folders::drives() {
    std::vector<std::string> out;
    const DWORD mask = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) out.push_back(std::string(1, static_cast<char>('A' + i)) + ":");
    return out;
}

std::optional<std::vector<std::string>> Win32RegistrySubkeys::subkeyNames(RootKey root, const std::string& path) {
    std::string p = path;
    while (!p.empty() && p.front() == '\\') p.erase(0, 1);
    HKEY key = nullptr;
    if (RegOpenKeyExW(win32::registryRoot(root), widen(p).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::string> names;
    wchar_t name[256]; // the longest key name the registry allows is 255 characters
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(key);
            return std::nullopt;
        }
        names.push_back(narrow(std::wstring_view(name, length)));
    }
    RegCloseKey(key);
    return names;
}

} // namespace ql
