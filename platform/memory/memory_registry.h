// An in-memory registry for tests: keys and value names compared without regard to case, values
// enumerated in the order they were first written, and a chosen write made to fail.
#pragma once

#include <platform/registry.h>

#include <map>
#include <unordered_map>

namespace ql {

class MemoryRegistry final : public Registry {
public:
    struct Value {
        bool isDword = false;
        std::string text;
        std::uint32_t number = 0;
    };
    struct Key {
        std::vector<std::pair<std::string, Value>> values; // in write order
        std::unordered_map<std::string, std::size_t> index; // lower-case name -> position
    };

    std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path, bool create) override;
    bool keyExists(RootKey root, const std::string& path) override;
    void deleteKey(RootKey root, const std::string& path) override;
    void renameKey(RootKey root, const std::string& path, const std::string& newName) override;

    // Every change (key made, value written or deleted, key deleted or renamed) counts as one write.
    // failWriteAt(n) makes the n-th write from now (0-based) fail with RegistryError, once.
    void failWriteAt(std::size_t n) { failAt_ = writes_ + n; }
    void clearFailure() { failAt_.reset(); }
    [[nodiscard]] std::size_t writes() const { return writes_; }
    // Forgets every key, as a new machine.
    void reset() { keys_.clear(); }

    // Direct access for tests.
    [[nodiscard]] const Key* findKey(RootKey root, const std::string& path) const;
    [[nodiscard]] std::vector<std::string> valueNames(RootKey root, const std::string& path) const;
    [[nodiscard]] std::vector<std::string> subkeyPaths(RootKey root) const;

    // Called before each write; throws when this write is the one chosen to fail.
    void countWrite(const std::string& what);
    Key& keyAt(const std::string& fullPath) { return keys_[fullPath]; }

private:
    static std::string fullPath(RootKey root, const std::string& path);
    std::map<std::string, Key> keys_; // lower-case "root\path" -> key
    std::size_t writes_ = 0;
    std::optional<std::size_t> failAt_;
};

} // namespace ql
