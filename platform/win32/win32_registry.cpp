// Names and texts are UTF-8 on our side and UTF-16 in the registry: every call is a W call.
#include "win32_compat.h"
#include "win32_platform.h"
#include "win32_text.h"

#include <string>
#include <vector>

namespace ql {
namespace {

std::string trimSlashes(const std::string& path) {
    std::size_t b = path.find_first_not_of('\\');
    std::size_t e = path.find_last_not_of('\\');
    return b == std::string::npos ? std::string() : path.substr(b, e - b + 1);
}

using win32::narrow;
using win32::widen;

// What failed, with the system's error code beside it.
RegistryError failure(const std::string& what, LONG rc) {
    return RegistryError(what + " (error " + std::to_string(rc) + ")", rc);
}

// Registry string data ends at its terminating zero (or zeros); what follows is not text. An odd
// last byte is no whole character.
std::string stringData(const BYTE* data, DWORD size) {
    const auto* p = reinterpret_cast<const wchar_t*>(data);
    const std::size_t count = size / sizeof(wchar_t);
    // The search stops at count as well as at a zero, because the registry does not guarantee that
    // stored strings are terminated.
    std::size_t len = 0;
    while (len < count && p[len] != L'\0') ++len;
    return narrow(std::wstring_view(p, len));
}

// Owns one open registry key and closes it on destruction. Reads answer nullopt when a value is
// missing or of another type, while failed writes, deletions and listings throw a RegistryError
// with the system's code.
class Win32Key final : public RegistryKey {
public:
    Win32Key(HKEY key, std::string path) : key_(key), path_(std::move(path)) {}
    ~Win32Key() override { RegCloseKey(key_); }

    // Asks for type and size first, then for the data. A REG_EXPAND_SZ text comes back with its
    // variables unexpanded, and a value that outgrew the buffer between the two calls reads as
    // nullopt.
    std::optional<std::string> readString(const std::string& name) override {
        const std::wstring wideName = widen(name);
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        // The two spare bytes keep the buffer from being empty when the value holds no data; size
        // must then state the full capacity, as the call takes it as input.
        std::vector<BYTE> buf(size + 2);
        size = static_cast<DWORD>(buf.size());
        if (RegQueryValueExW(key_, wideName.c_str(), nullptr, &type, buf.data(), &size) != ERROR_SUCCESS)
            return std::nullopt;
        return stringData(buf.data(), size);
    }
    // The buffer is four bytes, so longer data fails with ERROR_MORE_DATA and gives nullopt, just
    // as a wrong type does.
    std::optional<std::uint32_t> readDword(const std::string& name) override {
        DWORD type = 0, value = 0, size = sizeof value;
        if (RegQueryValueExW(key_, widen(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            return std::nullopt;
        return value;
    }
    // The size is in bytes and counts the terminating zero: "abc" is stored as (3 + 1) * 2 = 8
    // bytes. The type written is REG_SZ, even over a value that was REG_EXPAND_SZ.
    void writeString(const std::string& name, std::string_view value) override {
        const std::wstring data = widen(value);
        const LONG rc =
            RegSetValueExW(key_, widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        if (rc != ERROR_SUCCESS) throw failure("Failed to set data for '" + name + "'", rc);
    }
    void writeDword(const std::string& name, std::uint32_t value) override {
        DWORD v = value;
        const LONG rc =
            RegSetValueExW(key_, widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
        if (rc != ERROR_SUCCESS) throw failure("Failed to set data for '" + name + "'", rc);
    }
    // A value that is already gone counts as deleted, so callers need not check first.
    void deleteValue(const std::string& name) override {
        LONG rc = RegDeleteValueW(key_, widen(name).c_str());
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            throw failure("Failed to delete value '" + name + "'", rc);
    }
    // Counts values of every type, including those that forEachValue passes on without a text.
    std::size_t valueCount() override {
        DWORD count = 0;
        if (LONG rc = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                                       nullptr, nullptr, nullptr);
            rc != ERROR_SUCCESS)
            throw listingError(rc);
        return count;
    }
    // Visits the values by index, with nullopt for those that are not strings. The visitor must
    // not add or delete values of this key, since that can shift the indexes and make the listing
    // skip or repeat one.
    void
    forEachValue(const std::function<void(const std::string&, const std::optional<std::string>&)>& visit) override {
        DWORD maxName = 0, maxData = 0;
        if (LONG rc = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName,
                                       &maxData, nullptr, nullptr);
            rc != ERROR_SUCCESS)
            throw listingError(rc);
        std::vector<wchar_t> name(maxName + 2); // maxName in characters, maxData in bytes
        std::vector<BYTE> data(maxData + 2);
        for (DWORD index = 0;; ++index) {
            // The call overwrites both lengths with what it returned, so each round must set them
            // to the full capacity again.
            DWORD nameLen = static_cast<DWORD>(name.size()), dataLen = static_cast<DWORD>(data.size()), type = 0;
            // Name and data come back in the one call.
            LONG rc = RegEnumValueW(key_, index, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
            // A value may have grown since the sizes were queried. Both buffers are enlarged, as
            // the error does not say which was too small: a name buffer of 12 characters becomes
            // 280.
            if (rc == ERROR_MORE_DATA) {
                name.resize(name.size() * 2 + 256);
                data.resize(std::max<std::size_t>(data.size() * 2, dataLen + 2));
                // Cancels the loop's own increment so that the same value is tried again. At index
                // 0 the unsigned value wraps to its maximum and the increment brings it back to 0.
                --index;
                continue;
            }
            // Only the end of the list ends a listing: any other error would make a part of the key
            // look like all of it.
            if (rc == ERROR_NO_MORE_ITEMS) return;
            if (rc != ERROR_SUCCESS) throw listingError(rc);
            const std::string valueName = narrow(std::wstring_view(name.data(), nameLen));
            if (type == REG_SZ || type == REG_EXPAND_SZ)
                visit(valueName, stringData(data.data(), dataLen));
            else
                visit(valueName, std::nullopt);
        }
    }
    // Windows writes registry changes to disk lazily; this call waits until they are there, so it
    // is much slower than a plain write.
    void flush() override {
        if (LONG rc = RegFlushKey(key_); rc != ERROR_SUCCESS)
            throw failure("Failed to write the key " + path_ + " to disk", rc);
    }

private:
    RegistryError listingError(LONG rc) const { return failure("Failed to read the values of " + path_, rc); }

    HKEY key_;
    std::string path_;
};

} // namespace

// With create, an existing key is opened or a new one made, and failure throws. Without it, a key
// that cannot be opened gives a null pointer, which the caller must check.
std::unique_ptr<RegistryKey> Win32Registry::openKey(RootKey root, const std::string& path, bool create) {
    HKEY key = nullptr;
    std::string p = trimSlashes(path);
    const std::wstring wideP = widen(p);
    // Keys under ClassesRoot are opened for reading only, so the write methods of such a key
    // throw.
    REGSAM access = root == RootKey::ClassesRoot ? KEY_READ : KEY_READ | KEY_WRITE;
    if (create) {
        const LONG rc =
            RegCreateKeyExW(win32::registryRoot(root), wideP.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS) throw failure("Failed to create key " + p, rc);
    } else {
        LONG rc = RegOpenKeyExW(win32::registryRoot(root), wideP.c_str(), 0, access, &key);
        // A key that may only be read (a machine-wide one for a limited user) is still read.
        if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExW(win32::registryRoot(root), wideP.c_str(), 0, KEY_READ, &key);
        if (rc != ERROR_SUCCESS) return nullptr;
    }
    return std::make_unique<Win32Key>(key, p);
}

// Tells whether the key can be opened for reading, so one that denies this user read access also
// gives false.
bool Win32Registry::keyExists(RootKey root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(win32::registryRoot(root), widen(trimSlashes(path)).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Removes the key with its values and all its subkeys. A key that does not exist counts as
// deleted, so the call can be repeated; any other error throws.
void Win32Registry::deleteKey(RootKey root, const std::string& path) {
    std::wstring p = widen(trimSlashes(path));
    LONG rc = RegDeleteTreeW(win32::registryRoot(root), p.c_str());
    if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) {
        // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
        rc = RegDeleteKeyW(win32::registryRoot(root), p.c_str());
        if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) return;
    }
    throw failure("Failed to delete key " + trimSlashes(path), rc);
}

// The new name replaces only the last part of the path, so it is a bare key name and, unlike the
// path, is not trimmed.
void Win32Registry::renameKey(RootKey root, const std::string& path, const std::string& newName) {
    const LONG rc =
        win32::regRenameKey(win32::registryRoot(root), widen(trimSlashes(path)).c_str(), widen(newName).c_str());
    if (rc != ERROR_SUCCESS) throw failure("Failed to rename key " + trimSlashes(path), rc);
}

} // namespace ql
