// An in-memory registry for tests: keys and value names compared without regard to case, values
// enumerated in the order they were first written, a chosen write or listing made to fail, and a
// journal of the changes and flushes in the order they happened.
#pragma once

#include <platform/registry.h>

#include <map>
#include <unordered_map>
#include <utility>

namespace ql {

class MemoryRegistry final : public Registry {
public:
    struct Value {
        bool isDword = false;
        std::string text;
        std::uint32_t number = 0;
    };
    struct Key {
        std::string path;                                   // "ROOT\PATH" with the letter case it was made with
        std::vector<std::pair<std::string, Value>> values;  // in write order
        std::unordered_map<std::string, std::size_t> index; // upper-cased name -> position
    };

    std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path, bool create) override;
    bool keyExists(RootKey root, const std::string& path) override;
    void deleteKey(RootKey root, const std::string& path) override;
    void renameKey(RootKey root, const std::string& path, const std::string& newName) override;

    // Every change (key made, value written or deleted, key deleted or renamed) and every flush counts
    // as one write. failWriteAt(n) makes the n-th write from now (0-based) fail with RegistryError, once;
    // with count, that write and the count - 1 after it.
    void failWriteAt(std::size_t n, std::size_t count = 1) {
        failAt_ = writes_ + n;
        failCount_ = count;
    }
    void clearFailure() {
        failAt_.reset();
        failListingAfter_.reset();
    }
    [[nodiscard]] std::size_t writes() const { return writes_; }
    // Makes the next listing of any key fail with RegistryError after it passed on that many values (or all
    // of them, when it holds fewer), once.
    void failListingAfter(std::size_t values) { failListingAfter_ = values; }
    // Each write as its description ("Failed to set data for 'Password'", "Failed to flush key ...").
    [[nodiscard]] const std::vector<std::string>& journal() const { return journal_; }
    // Forgets every key, as a new machine.
    void reset() { keys_.clear(); }

    // Direct access for tests.
    [[nodiscard]] const Key* findKey(RootKey root, const std::string& path) const;
    [[nodiscard]] std::vector<std::string> valueNames(RootKey root, const std::string& path) const;
    // Every key below the root, as "PATH" with the letter case it was made with.
    [[nodiscard]] std::vector<std::string> subkeyPaths(RootKey root) const;
    // Every value's name and text below the root, as "name=text" lines: what a test searches for a secret.
    [[nodiscard]] std::string everyText(RootKey root) const;

    // Called before each write; throws when this write is the one chosen to fail.
    void countWrite(const std::string& what);
    // Called at the start of a listing: how many values it may pass on before it fails (nullopt: all).
    [[nodiscard]] std::optional<std::size_t> takeListingFailure() {
        return std::exchange(failListingAfter_, std::nullopt);
    }
    Key& keyAt(const std::string& fullPath) { return keys_[fullPath]; }
    [[nodiscard]] bool hasKey(const std::string& fullPath) const { return keys_.count(fullPath) > 0; }

private:
    static std::string fullPath(RootKey root, const std::string& path);
    static std::string casedPath(RootKey root, const std::string& path);
    std::map<std::string, Key> keys_; // upper-cased "ROOT\PATH" -> key
    std::size_t writes_ = 0;
    std::optional<std::size_t> failAt_;
    std::size_t failCount_ = 1;
    std::optional<std::size_t> failListingAfter_;
    std::vector<std::string> journal_;
};

} // namespace ql
