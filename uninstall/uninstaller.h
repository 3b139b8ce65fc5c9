// The uninstaller's steps, apart from its window: what the installer and the vault wrote is taken
// away again (the layout is described in setup/install_layout.h).
//
// Order of an uninstallation:
//   1. refuse, with the error message and before anything is removed, while a vault runs (its window
//      or its single-instance guard), when no install folder is recorded, and when the install folder
//      exists without the vault program;
//   2. getinstallpath: read "installdir", delete the start-up values and the vault's key with its
//      bookmarks, groups and settings;
//   3. removefiles: the three program files (the vault program first), then the install folder if it
//      is empty by then; files of the user's stay, and with them the folder;
//   4. the shortcuts and the Start menu folder, also when the install folder was gone already;
//   5. uninstallit: the values of the uninstall entry (the key stays).
#pragma once

#include <setup/install_layout.h>

#include <platform/install_files.h>
#include <platform/programs.h>
#include <platform/registry.h>
#include <widgets/host.h>

#include <string>

namespace ql::unql {

inline constexpr const char* kUninstallError =
    "There was an error uninstalling Quillory.\r\rPossible causes:\r\rQuillory is currently running on your "
    "system.\r\rQuillory has been manually deleted from your system.\r\rUninstall cannot continue.";
inline constexpr const char* kRunServicesKey = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

struct UninstallerServices {
    Registry& registry;
    InstallFiles& files;
    Programs& programs;
    ui::Dialogs& dialogs;
};

class Uninstaller {
public:
    explicit Uninstaller(UninstallerServices services) : s_(services) {}

    // The whole uninstallation. False, after the error message, when it stopped before its end.
    [[nodiscard]] bool uninstall();

    // Reads the install folder, then removes the start-up values and the vault's key.
    [[nodiscard]] std::string getinstallpath();
    // The program files and the install folder; false when the vault program could not be deleted.
    [[nodiscard]] bool removefiles(const std::string& installFolder);
    void removeShortcuts(const layout::ShellFolders& shell);
    void uninstallit();

private:
    [[nodiscard]] bool mayStart();
    UninstallerServices s_;
};

} // namespace ql::unql
