// The names of a registry key's subkeys, which the Registry interface does not enumerate.
#pragma once

#include <platform/registry.h>

#include <optional>
#include <string>
#include <vector>

namespace ql {

class RegistrySubkeys {
public:
    virtual ~RegistrySubkeys() = default;
    RegistrySubkeys() = default;
    RegistrySubkeys(const RegistrySubkeys&) = delete;
    RegistrySubkeys& operator=(const RegistrySubkeys&) = delete;

    // The names of root\path's direct subkeys in the registry's enumeration order; nullopt when
    // the key is missing or cannot be enumerated.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> subkeyNames(RootKey root,
                                                                              const std::string& path) = 0;
};

} // namespace ql
