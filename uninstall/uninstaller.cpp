#include "uninstaller.h"

#include <vault/core/settings.h>
#include <vault/core/store.h>

#include <initializer_list>

namespace ql::unql {

using layout::join;

bool Uninstaller::mayStart() {
    if (layout::vaultRunning(s_.programs)) return false;
    auto vault = s_.registry.openKey(RootKey::CurrentUser, kVaultKey, false);
    const std::string install = vault ? vault->readString(layout::kInstallDirValue).value_or("") : "";
    if (install.empty()) return false;
    // A missing install folder is no reason to stop: what is left elsewhere is still removed.
    return !s_.files.folderExists(install) || s_.files.fileExists(join(install, layout::kVaultProgram));
}

std::string Uninstaller::getinstallpath() {
    const std::string install =
        s_.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->readString(layout::kInstallDirValue).value_or("");
    if (auto run = s_.registry.openKey(RootKey::CurrentUser, kRunKey, false)) run->deleteValue(kRunValue);
    if (auto services = s_.registry.openKey(RootKey::LocalMachine, kRunServicesKey, false))
        services->deleteValue(kRunValue);
    s_.registry.deleteKey(RootKey::CurrentUser, kVaultKey);
    return install;
}

bool Uninstaller::removefiles(const std::string& installFolder) {
    const auto files = {layout::kVaultProgram, layout::kHelpPage, layout::kReadme};
    for (const char* name : files) (void)s_.files.setNormalAttributes(join(installFolder, name));
    if (!s_.files.deleteFile(join(installFolder, layout::kVaultProgram))) return false;
    (void)s_.files.deleteFile(join(installFolder, layout::kHelpPage));
    (void)s_.files.deleteFile(join(installFolder, layout::kReadme));
    // No process may have the folder as its current one while it is removed; it goes only when empty.
    (void)s_.files.setCurrentFolder("C:\\");
    (void)s_.files.removeFolder(installFolder);
    return true;
}

void Uninstaller::removeShortcuts(const layout::ShellFolders& shell) {
    (void)s_.files.deleteFile(join(shell.desktop, layout::kShortcut));
    const std::string group = shell.programGroup();
    for (const char* name :
         {layout::kShortcut, layout::kHelpShortcut, layout::kReadmeShortcut, layout::kUninstallShortcut})
        (void)s_.files.deleteFile(join(group, name));
    (void)s_.files.removeFolder(group + "\\");
}

void Uninstaller::uninstallit() {
    auto key = s_.registry.openKey(RootKey::LocalMachine, layout::kUninstallKey, true);
    for (const char* value : layout::kUninstallValues) key->deleteValue(value);
}

bool Uninstaller::uninstall() {
    if (!mayStart()) {
        s_.dialogs.message(ui::MessageKind::Plain, kUninstallError, ui::MessageButtons::Ok);
        return false;
    }
    const std::string install = getinstallpath();
    const bool listed = s_.files.ordinaryFiles(install).has_value();
    const layout::ShellFolders shell = layout::getshellfolders(s_.registry);
    if (listed && !removefiles(install)) {
        s_.dialogs.message(ui::MessageKind::Plain, kUninstallError, ui::MessageButtons::Ok);
        return false;
    }
    removeShortcuts(shell);
    uninstallit();
    return true;
}

} // namespace ql::unql
