// The installer's steps, apart from its windows: the payload put into the temporary folder, the
// registry records and the previous password, the copies, the shortcuts and the uninstall entry,
// and the programs started at the end. The layout they make is described in install_layout.h.
#pragma once

#include "install_layout.h"

#include <platform/folders.h>
#include <platform/install_files.h>
#include <platform/programs.h>
#include <platform/registry.h>
#include <platform/registry_subkeys.h>
#include <platform/resources.h>
#include <platform/shell_links.h>
#include <platform/system_folders.h>
#include <widgets/host.h>

#include <functional>
#include <string>
#include <vector>

namespace ql::setup {

inline constexpr const char* kVaultRunningNotice =
    "Please be sure that another version of Quillory is not currently running on your system.";
inline constexpr const char* kPreviousVersionQuestion =
    "Setup has detected a previous version of Quillory on your system.\r\rIMPORTANT NOTE: If you set a new password "
    "all your bookmarks from the previous version will be deleted.\r\rDo you want to KEEP your old password and "
    "bookmarks?\r\r(Select YES to save your previous bookmarks.)";
inline constexpr const char* kLastChanceQuestion =
    "Last chance: Are you sure you want to LOSE all your old bookmarks ?";
inline constexpr const char* kInstallError =
    "There was an error installing Quillory.\r\rBe sure that you have closed any previous version of Quillory that is "
    "running on your system and that you have adequate drive space.";

// The files that the setup program carries (gzip-compressed, payload.h), by resource number, and the name each gets in
// the temporary folder.
struct PayloadFile {
    int resource;
    const char* name;
};
inline constexpr PayloadFile kPayload[] = {
    {101, layout::kVaultProgram}, {102, layout::kHelpPage}, {103, layout::kReadme}, {104, layout::kUninstaller}};

struct InstallerServices {
    Registry& registry;
    RegistrySubkeys& subkeys;
    Folders& searchFolders; // what the Netscape profile search walks
    InstallFiles& files;
    ShellLinks& links;
    Programs& programs;
    SystemFolders& system;
    ui::Dialogs& dialogs;
};

struct InstallChoices {
    std::string installFolder;
    bool desktopShortcut = false;
    bool startMenuShortcuts = false;
};

// The temporary folder with a backslash at its end.
[[nodiscard]] std::string tempFolderOf(SystemFolders& system);

// Puts each carried file into the temporary folder unless a file of that name is there already. A
// file whose resource is missing or damaged is left out (the copy of the vault program reports it).
// Returns the paths it wrote.
std::vector<std::string> unpackPayload(Resources& resources, InstallFiles& files, const std::string& tempFolder);

// At the installer's end: deletes the unpacked files that an installation did not take away (after
// Cancel or a failure), so that no later setup finds them and installs these older files.
void removeUnpacked(InstallFiles& files, const std::vector<std::string>& unpacked);

// The folder chooser's path field for the list's folder: the folder and "\qlvault", with the
// doubled backslash after a drive root ("C:\" + "\qlvault") made single.
[[nodiscard]] std::string chooserPath(const std::string& listFolder);

// Makes the folder; when that fails, every folder on the way to it, one level after the other.
void createFolderLevels(InstallFiles& files, const std::string& folder);

// True when a previous installation left a vault password.
[[nodiscard]] bool hasStoredPassword(Registry& registry);

// Deletes the stored vault of a previous installation: its password check, bookmarks and groups
// (also those of a save that was interrupted) and its last group on display. Settings stay.
void forgetStoredVault(Registry& registry);

class Installer {
public:
    explicit Installer(InstallerServices services) : s_(services) {}

    [[nodiscard]] bool vaultRunning() { return layout::vaultRunning(s_.programs); }

    // Records the install folder and asks about a previous password; then runs the Netscape profile
    // search with processing(true) before and processing(false) after it. A registry write that
    // fails throws RegistryError.
    void rewritereg(const std::string& installFolder, const std::function<void(bool)>& processing);

    // The folders, the copies and the shortcuts. False, after the error message, when the vault
    // program could not be copied: nothing after that copy is done.
    [[nodiscard]] bool copyfiles(const InstallChoices& choices);

    // Gives the new shortcuts their final names.
    void renameShortcuts();

    // The uninstall entry.
    void uninstallsetup(const std::string& installFolder);

    // Starts the vault and shows the readme in Notepad.
    void startVaultAndReadme(const std::string& installFolder);

    [[nodiscard]] std::string windowsFolder() { return s_.system.windowsFolder(); }

private:
    void makeshortcut(const std::string& target, const std::string& linkPath);
    InstallerServices s_;
};

} // namespace ql::setup
