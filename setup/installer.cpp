#include "installer.h"

#include "payload.h"
#include <vault/core/store.h>
#include <vault/import/netscape_profiles.h>

#include <initializer_list>

namespace ql::setup {

using layout::join;

std::string tempFolderOf(SystemFolders& system) {
    std::string temp = system.tempFolder();
    if (temp.empty() || temp.back() != '\\') temp += '\\';
    return temp;
}

std::vector<std::string> unpackPayload(Resources& resources, InstallFiles& files, const std::string& tempFolder) {
    std::vector<std::string> written;
    for (const PayloadFile& file : kPayload) {
        const std::string path = tempFolder + file.name;
        if (files.fileExists(path)) continue;
        if (auto packed = resources.data(file.resource))
            if (auto bytes = gunzip(*packed); bytes && files.writeFile(path, *bytes)) written.push_back(path);
    }
    return written;
}

void removeUnpacked(InstallFiles& files, const std::vector<std::string>& unpacked) {
    for (const std::string& path : unpacked)
        if (files.fileExists(path)) (void)files.deleteFile(path);
}

std::string chooserPath(const std::string& listFolder) {
    std::string path = listFolder + "\\qlvault";
    if (path.size() >= 4 && path[2] == '\\' && path[3] == '\\') path.erase(3, 1);
    return path;
}

void createFolderLevels(InstallFiles& files, const std::string& folder) {
    if (files.createFolder(folder)) return;
    for (std::size_t i = folder.find('\\'); i != std::string::npos; i = folder.find('\\', i + 1))
        (void)files.createFolder(folder.substr(0, i));
    (void)files.createFolder(folder);
}

// The stored vault's layout is that of vault/core/store.h.
void forgetStoredVault(Registry& registry) {
    if (auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, false)) {
        for (const char* value : {"Password", "PasswordNew", "SaveCommitted"}) vault->deleteValue(value);
    }
    for (const char* sub : {"Bookmarks", "Groups", "Bookmarks.new", "Groups.new"})
        registry.deleteKey(RootKey::CurrentUser, std::string(kVaultKey) + "\\" + sub);
    if (auto zov = registry.openKey(RootKey::CurrentUser, kZovKey, false)) zov->deleteValue("Lug");
}

// A password check in "Password", or in "PasswordNew" while a save of a new password is pending
// (see vault/core/store.h). Read here without the store itself, whose cryptography the installer
// does not need to carry.
bool hasStoredPassword(Registry& registry) {
    auto vault = registry.openKey(RootKey::CurrentUser, kVaultKey, false);
    if (!vault) return false;
    return !vault->readString("Password").value_or("").empty() ||
           !vault->readString("PasswordNew").value_or("").empty();
}

void Installer::rewritereg(const std::string& installFolder, const std::function<void(bool)>& processing) {
    s_.registry.openKey(RootKey::CurrentUser, kVaultKey, true)->writeString(layout::kInstallDirValue, installFolder);
    if (hasStoredPassword(s_.registry)) {
        const bool keep = s_.dialogs.message(ui::MessageKind::Warning, kPreviousVersionQuestion,
                                             ui::MessageButtons::YesNo) != ui::MessageResult::No;
        if (!keep && s_.dialogs.message(ui::MessageKind::Warning, kLastChanceQuestion, ui::MessageButtons::YesNo) ==
                         ui::MessageResult::Yes)
            forgetStoredVault(s_.registry);
    }
    processing(true);
    struct Hide {
        const std::function<void(bool)>& processing;
        ~Hide() { processing(false); }
    } hide{processing};
    NetscapeProfiles profiles;
    (void)SeekNetscapeBookmarkFiles(s_.registry, s_.subkeys, s_.searchFolders, profiles, [this](const std::string& q) {
        return s_.dialogs.message(ui::MessageKind::Information, q, ui::MessageButtons::YesNo) == ui::MessageResult::Yes;
    });
}

void Installer::makeshortcut(const std::string& target, const std::string& linkPath) {
    (void)s_.links.create(linkPath, target); // a shortcut that cannot be made is not reported
}

bool Installer::copyfiles(const InstallChoices& choices) {
    const layout::ShellFolders shell = layout::getshellfolders(s_.registry);
    const std::string& install = choices.installFolder;
    const std::string temp = tempFolderOf(s_.system);
    const std::string windows = s_.system.windowsFolder();
    createFolderLevels(s_.files, install);

    const auto installed = {layout::kVaultProgram, layout::kHelpPage, layout::kReadme};
    for (const char* name : installed) (void)s_.files.setNormalAttributes(join(install, name));
    for (const char* name : {layout::kVaultProgram, layout::kHelpPage, layout::kReadme, layout::kUninstaller})
        (void)s_.files.setNormalAttributes(temp + name);
    for (const char* name : installed) (void)s_.files.deleteFile(join(install, name));

    if (!s_.files.copyFile(temp + layout::kVaultProgram, join(install, layout::kVaultProgram))) {
        s_.dialogs.message(ui::MessageKind::Plain, kInstallError, ui::MessageButtons::Ok);
        return false;
    }
    (void)s_.files.copyFile(temp + layout::kHelpPage, join(install, layout::kHelpPage));
    (void)s_.files.copyFile(temp + layout::kReadme, join(install, layout::kReadme));
    (void)s_.files.copyFile(temp + layout::kUninstaller, join(windows, layout::kUninstaller));
    for (const char* name :
         {layout::kVaultProgram, layout::kHelpPage, layout::kReadme, layout::kUninstaller, "file_id.diz"})
        (void)s_.files.deleteFile(temp + name);

    const std::string vault = join(install, layout::kVaultProgram);
    if (choices.desktopShortcut) {
        (void)s_.files.deleteFile(join(shell.desktop, layout::kShortcut));
        makeshortcut(vault, join(shell.desktop, "qlvault.lnk"));
    }
    if (choices.startMenuShortcuts) {
        const std::string group = shell.programGroup();
        for (const char* name : {layout::kShortcut, layout::kHelpShortcut, layout::kReadmeShortcut})
            (void)s_.files.deleteFile(join(group, name));
        createFolderLevels(s_.files, group);
        makeshortcut(vault, join(group, "qlvault.lnk"));
        makeshortcut(join(install, layout::kHelpPage), join(group, layout::kHelpShortcut));
        makeshortcut(join(install, layout::kReadme), join(group, layout::kReadmeShortcut));
        makeshortcut(join(windows, layout::kUninstaller), join(group, layout::kUninstallShortcut));
    }
    return true;
}

void Installer::renameShortcuts() {
    const layout::ShellFolders shell = layout::getshellfolders(s_.registry);
    (void)s_.files.renameFile(join(shell.desktop, "qlvault.lnk"), join(shell.desktop, layout::kShortcut));
    // An earlier version's misspelt Start menu folder.
    (void)s_.files.deleteFile(join(shell.startMenu + "\\programs\\Quillroy", layout::kShortcut));
    (void)s_.files.renameFile(join(shell.programGroup(), "qlvault.lnk"), join(shell.programGroup(), layout::kShortcut));
}

void Installer::uninstallsetup(const std::string& installFolder) {
    std::string uninstaller = join(s_.system.windowsFolder(), layout::kUninstaller);
    // The entry is a command line: a path with a blank is quoted, so that it names no other program.
    if (uninstaller.find(' ') != std::string::npos) uninstaller = "\"" + uninstaller + "\"";
    auto key = s_.registry.openKey(RootKey::LocalMachine, layout::kUninstallKey, true);
    key->writeString("Displayname", "Quillory");
    key->writeString("UninstallString", uninstaller);
    key->writeString("DisplayIcon", join(installFolder, layout::kVaultProgram));
    key->writeString("DisplayVersion", "1.0.0");
    key->writeString("Publisher", "Korvath Software");
    key->writeString("InstallLocation", installFolder);
    key->writeDword("NoModify", 1);
    key->writeDword("NoRepair", 1);
}

void Installer::startVaultAndReadme(const std::string& installFolder) {
    (void)s_.programs.start(join(installFolder, layout::kVaultProgram), std::nullopt);
    (void)s_.programs.start(join(s_.system.windowsFolder(), "notepad.exe"), join(installFolder, layout::kReadme));
}

} // namespace ql::setup
