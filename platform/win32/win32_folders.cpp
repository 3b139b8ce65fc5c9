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
    // Shared for deleting too: a browser that replaces its file while it is read here must not fail.
    FileHandle file(CreateFileW(systemPath(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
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
    return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Folders::replaceFile(const std::string& path, const std::string& contents) {
    const std::wstring target = systemPath(path);
    const std::wstring fresh = target + L".ql-new";
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    {
        FileHandle file(
            CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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
            DeleteFileW(fresh.c_str());
            return false;
        }
    }
    // ReplaceFile keeps the old file's attributes and security; a missing old file is a plain move.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target.c_str(), fresh.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return true;
    if (MoveFileExW(fresh.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DeleteFileW(fresh.c_str());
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
