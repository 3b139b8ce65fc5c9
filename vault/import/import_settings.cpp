#include "import_settings.h"

#include <vault/core/store.h>

namespace ql {

std::optional<std::string> readImportSetting(Registry& registry, const std::string& name) {
    for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine}) {
        try {
            if (auto key = registry.openKey(root, kZovKey, false))
                if (std::optional<std::string> value = key->readString(name)) return value;
        } catch (const RegistryError&) {
            // A key that cannot be read is as one that is missing.
        }
    }
    return std::nullopt;
}

bool writeImportSetting(Registry& registry, const std::string& name, const std::string& value) {
    try {
        registry.openKey(RootKey::LocalMachine, kZovKey, true)->writeString(name, value);
    } catch (const RegistryError&) {
        try {
            registry.openKey(RootKey::CurrentUser, kZovKey, true)->writeString(name, value);
            return true;
        } catch (const RegistryError&) {
            return false;
        }
    }
    try {
        if (auto user = registry.openKey(RootKey::CurrentUser, kZovKey, false)) user->deleteValue(name);
    } catch (const RegistryError&) {
        // The machine's value is written; a user's copy that stays is read first, the older one.
        return false;
    }
    return true;
}

} // namespace ql
