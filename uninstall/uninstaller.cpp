/*
 * Removes an installation in two phases: a check that changes nothing, then a list of steps run in
 * order. uninstall asks getinstallpath for the recorded folder and, if it gets one, hands the list
 * from steps to layout::runSteps, which gives back the description of a failed step or nothing.
 * filesToRemove supplies the paths both to the check for files in use and to the steps, so what is
 * tested is what goes.
 */
#include "uninstaller.h"

#include <vault/core/settings.h>
#include <vault/core/store_layout.h>

#include <initializer_list>

namespace ql::unql {

using layout::join;
using layout::Step;

// The argument completes a sentence, so a step's description has to start with a plain verb:
// "delete C:\a.ql-old" becomes "Uninstall could not delete C:\a.ql-old."
std::string uninstallErrorFor(const std::string& failed) {
    return "There was an error uninstalling Quillory.\r\rUninstall could not " + failed +
           ".\r\rYour bookmarks and settings are still on your system: close any program that uses Quillory's files "
           "and run the uninstaller again.";
}

// The order matters: steps moves the files aside in this order, so the vault program stays at the
// front. Paths are listed whether or not the files exist.
std::vector<std::string> Uninstaller::filesToRemove(const std::string& installFolder) {
    std::vector<std::string> paths;
    for (const char* name : {layout::kVaultProgram, layout::kHelpPage, layout::kReadme, layout::kConnectProgram,
                             layout::kHostManifest, layout::kFirefoxHostManifest, layout::kPackedExtension})
        paths.push_back(join(installFolder, name));
    for (const char* name : layout::kExtensionFiles) paths.push_back(join(installFolder, name));
    const layout::ShellFolders shell = layout::getshellfolders(s_.registry);
    paths.push_back(join(shell.desktop, layout::kShortcut));
    for (const char* name :
         {layout::kShortcut, layout::kHelpShortcut, layout::kReadmeShortcut, layout::kUninstallShortcut})
        paths.push_back(join(shell.programGroup(), name));
    return paths;
}

std::optional<std::string> Uninstaller::getinstallpath() {
    if (layout::vaultRunning(s_.programs)) return std::nullopt;
    auto vault = s_.registry.openKey(RootKey::CurrentUser, kVaultKey, false);
    // A missing key, a missing value and an empty value all become the empty string, so the one
    // test below refuses all three.
    std::string install = vault ? vault->readString(layout::kInstallDirValue).value_or("") : "";
    if (install.empty()) return std::nullopt;
    // A vault that runs elsewhere (another session) holds its program file.
    for (const std::string& path : filesToRemove(install))
        if (s_.files.inUse(path)) return std::nullopt;
    return install;
}

std::vector<Step> Uninstaller::steps(const std::string& installFolder) {
    const std::vector<std::string> paths = filesToRemove(installFolder);
    std::vector<Step> steps;
    // Two steps for each path, one to move it aside and one to delete it, plus seven single ones:
    // three folders, three registry clean-ups and the vault's data.
    steps.reserve(2 * paths.size() + 7);
    // Every file aside first, the vault program first: a failure moves them back, so that nothing is
    // gone until everything can go.
    for (const std::string& path : paths) steps.push_back(layout::moveAside(s_.files, path));
    for (const std::string& path : paths) {
        const std::string aside = path + layout::kAsideSuffix;
        // The lambdas run after this function has returned, so they hold their paths by value;
        // they reach the services through this, so the Uninstaller must outlive the list.
        steps.push_back({"delete " + aside, [this, aside] { return layout::deleteIfThere(s_.files, aside); }});
    }
    const std::string extension = join(installFolder, layout::kExtensionFolder);
    steps.push_back({"remove the folder " + extension, [this, extension] {
                         // This folder goes before the install folder, which could not be empty
                         // while it is there. The result is dropped on purpose: a folder that
                         // stays behind does not stop the steps after it.
                         if (s_.files.folderExists(extension)) (void)s_.files.removeFolder(extension);
                         return true;
                     }});
    steps.push_back({"remove the folder " + installFolder, [this, installFolder] {
                         // No process may have the folder as its current one; it goes only when empty.
                         (void)s_.files.setCurrentFolder("C:\\");
                         if (s_.files.folderExists(installFolder)) (void)s_.files.removeFolder(installFolder);
                         return true;
                     }});
    steps.push_back({"remove the Start menu folder", [this] {
                         const std::string group = layout::getshellfolders(s_.registry).programGroup();
                         if (s_.files.folderExists(group)) (void)s_.files.removeFolder(group + "\\");
                         return true;
                     }});
    steps.push_back({"unregister the browser connection", [this] {
                         // Keys that are absent are passed over, so a run after a failed one gets
                         // through here.
                         for (const layout::NativeHostKey& k : layout::kNativeHostKeys)
                             if (s_.registry.keyExists(RootKey::LocalMachine, k.key))
                                 s_.registry.deleteKey(RootKey::LocalMachine, k.key);
                         return true;
                     }});
    steps.push_back({"clear the uninstall entry", [this] {
                         auto key = s_.registry.openKey(RootKey::LocalMachine, layout::kUninstallKey, true);
                         for (const char* value : layout::kUninstallValues) key->deleteValue(value);
                         return true;
                     }});
    steps.push_back({"delete the start with Windows", [this] {
                         // Both start-up keys are opened with false and may come back null; then
                         // there is no value to delete.
                         if (auto run = s_.registry.openKey(RootKey::CurrentUser, kRunKey, false))
                             run->deleteValue(kRunValue);
                         if (auto services = s_.registry.openKey(RootKey::LocalMachine, kRunServicesKey, false))
                             services->deleteValue(kRunValue);
                         return true;
                     }});
    steps.push_back({"delete the vault's password, bookmarks and settings", [this] {
                         // This has to stay the last step: it also takes the recorded install
                         // folder, without which getinstallpath would refuse the next run.
                         forgetVault(s_.registry, ForgetScope::Everything);
                         return true;
                     }});
    return steps;
}

// False comes with one of two messages: the fixed one when the check refused, or one naming the
// step that failed. Success shows nothing here and leaves the announcement to the caller.
bool Uninstaller::uninstall() {
    const std::optional<std::string> install = getinstallpath();
    if (!install) {
        s_.dialogs.message(ui::MessageKind::Plain, kUninstallError, ui::MessageButtons::Ok);
        return false;
    }
    if (const std::optional<std::string> failed = layout::runSteps(steps(*install))) {
        s_.dialogs.message(ui::MessageKind::Plain, uninstallErrorFor(*failed), ui::MessageButtons::Ok);
        return false;
    }
    return true;
}

} // namespace ql::unql
