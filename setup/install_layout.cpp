/*
 * Gets the current user's Desktop and Start Menu folders from the registry, with an empty string
 * for a missing value.
 */
#include "install_layout.h"

#include <vault/core/settings.h>

namespace ql::layout {

ShellFolders getshellfolders(Registry& registry) {
    auto key = registry.openKey(RootKey::CurrentUser, kShellFoldersKey, true);
    return {key->readString("Desktop").value_or(""), key->readString("Start Menu").value_or("")};
}

} // namespace ql::layout
