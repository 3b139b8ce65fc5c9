// The AOL client's installation as the import sees it: its folder and version from the registry, the
// screen names in its "organize" folder, the favorites file of a screen name, the screen name remembered
// from the last choice, and whether the client is running.
//
// Registry entries (HKEY_LOCAL_MACHINE):
//     Software\America Online\America Online\CurrentVersion   "AppPath"   = the AOL folder
//     Software\zov                                            "AOLMember" = the screen name last chosen
#pragma once

#include <platform/desktop.h>
#include <platform/folders.h>
#include <platform/registry.h>

#include <string>
#include <vector>

namespace ql {

inline constexpr const char* kAolCurrentVersionKey = "Software\\America Online\\America Online\\CurrentVersion";

struct AolInstallation {
    std::string folder;               // "AppPath", empty when AOL is not installed
    std::string version;              // "5", "6", or empty: none the vault knows
    std::string rememberedScreenName; // "AOLMember", or empty
};

// Reads the AOL folder, its version and the remembered screen name. Keys that are missing or cannot be
// opened read as empty.
[[nodiscard]] AolInstallation GetAolVersion(Registry& registry);

// The screen names of the AOL folder's "organize" folder, in the order the folder lists them; when the
// folder is empty, the one of GetAolVersion is taken. None when "organize" cannot be listed.
[[nodiscard]] std::vector<std::string> ListAolScreenNames(Registry& registry, Folders& folders, std::string aolFolder);

// Remembers the screen name in "AOLMember", creating the key when missing. Throws RegistryError.
void SetAolMember(Registry& registry, const std::string& screenName);

// True while a top-level window is captioned as the AOL client's main window: "America Online",
// "America  Online" (two blanks) or "AOL", exactly and with letter case.
[[nodiscard]] bool IsAolRunning(WindowTexts& windows);

} // namespace ql
