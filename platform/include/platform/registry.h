// The registry as the vault uses it: keys opened under a root, texts and numbers read and written,
// values enumerated in the registry's own order, keys deleted and renamed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

enum class RootKey { CurrentUser, LocalMachine, ClassesRoot };

// A registry operation that failed. The message is the one the user sees, for example
// "Failed to set data for 'Favorite12'"; code is the system's error code, 0 when there is none.
class RegistryError : public std::runtime_error {
public:
    explicit RegistryError(const std::string& message, long code = 0) : std::runtime_error(message), code_(code) {}
    [[nodiscard]] long code() const { return code_; }

private:
    long code_;
};

// One open key. Closed when destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // A missing value, or one of another type, reads as nullopt.
    [[nodiscard]] virtual std::optional<std::string> readString(const std::string& name) = 0;
    [[nodiscard]] virtual std::optional<std::uint32_t> readDword(const std::string& name) = 0;
    // Writes throw RegistryError when they fail.
    virtual void writeString(const std::string& name, std::string_view value) = 0;
    virtual void writeDword(const std::string& name, std::uint32_t value) = 0;
    // Deleting a missing value is not an error.
    virtual void deleteValue(const std::string& name) = 0;
    // How many values the key holds.
    [[nodiscard]] virtual std::size_t valueCount() = 0;
    // Calls visit for every string value, name and data read in one step, in enumeration order.
    // Values of other types are passed with nullopt data. Throws RegistryError when the listing
    // fails before its end, so that a partial listing is never taken for the whole key.
    virtual void
    forEachValue(const std::function<void(const std::string& name, const std::optional<std::string>& data)>& visit) = 0;
    // Returns once what was written to the key's hive is on disk (the whole hive goes, so one flush
    // covers every key of it). Throws RegistryError when it fails.
    virtual void flush() = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Opens root\path. With create, a missing key is made (throws RegistryError on failure);
    // without it, a missing key gives nullptr.
    [[nodiscard]] virtual std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path, bool create) = 0;
    [[nodiscard]] virtual bool keyExists(RootKey root, const std::string& path) = 0;
    // Deletes the key with its values and subkeys; a missing key is not an error.
    virtual void deleteKey(RootKey root, const std::string& path) = 0;
    // Gives the key root\path the last name newName, keeping its parent. Throws when it fails
    // (the key is missing, or a key of that name exists).
    virtual void renameKey(RootKey root, const std::string& path, const std::string& newName) = 0;
};

} // namespace ql
