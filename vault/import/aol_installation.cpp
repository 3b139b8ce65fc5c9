/*
 * Finds an AOL installation through the registry, folder and window interfaces it is handed. A
 * failed read of the AOL folder shows as an empty string, while a failed write of the screen name
 * throws. Listing screen names falls back on the registry's folder when none is given, and leaves
 * it to aolScreenNamesIn which entries count.
 */
#include "aol_installation.h"

#include "aol_database.h"
#include "import_settings.h"

#include <vault/core/settings.h>
#include <vault/core/store.h>

#include <algorithm>
#include <array>

namespace ql {

namespace {

// A null key, a missing value and a RegistryError all give the empty string, so a caller cannot
// tell them apart.
std::string readValue(Registry& registry, const char* path, const char* name) {
    try {
        auto key = registry.openKey(RootKey::LocalMachine, path, false);
        return key ? key->readString(name).value_or("") : "";
    } catch (const RegistryError&) {
        return "";
    }
}

} // namespace

AolInstallation GetAolVersion(Registry& registry) {
    AolInstallation aol;
    aol.folder = readValue(registry, kAolCurrentVersionKey, "AppPath");
    aol.version = aolVersionOfFolder(aol.folder);
    aol.rememberedScreenName = readImportSetting(registry, kAolMemberValue).value_or("");
    return aol;
}

std::vector<std::string> ListAolScreenNames(Registry& registry, Folders& folders, std::string aolFolder) {
    if (aolFolder.empty()) aolFolder = GetAolVersion(registry).folder;
    // Going on without a folder would list "\organize", a path that belongs to no installation.
    if (aolFolder.empty()) return {};
    const std::optional<std::vector<FolderEntry>> entries = folders.list(aolFolder + "\\organize");
    if (!entries) return {};
    std::vector<AolFolderEntry> organize;
    organize.reserve(entries->size());
    for (const FolderEntry& e : *entries) organize.push_back({e.name, e.isFolder});
    return aolScreenNamesIn(aolFolder, organize);
}

void SetAolMember(Registry& registry, const std::string& screenName) {
    if (!writeImportSetting(registry, kAolMemberValue, screenName))
        throw RegistryError("The AOL screen name cannot be remembered in the registry");
}

bool IsAolRunning(WindowTexts& windows) {
    constexpr std::array<std::string_view, 3> kCaptions = {"America Online", "America  Online", "AOL"};
    const std::vector<std::string> captions = windows.topLevelCaptions();
    return std::any_of(captions.begin(), captions.end(), [&](const std::string& caption) {
        return std::find(kCaptions.begin(), kCaptions.end(), caption) != kCaptions.end();
    });
}

} // namespace ql
