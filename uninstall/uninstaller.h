// The uninstaller's steps, apart from its window: what the installer and the vault wrote is taken
// away again (the layout is described in setup/install_layout.h), as a list of steps
// (setup/install_steps.h) ordered so that the vault's password, bookmarks and settings go last.
//
// Order of an uninstallation:
//   1. refuse, with the error message and before anything is removed, while a vault runs (its window,
//      its single-instance guard, or a program that holds one of the files that must go) and when no
//      install folder is recorded;
//   2. the three program files (the vault program first) and the shortcuts moved aside
//      ("qlvault.exe.ql-old"); a failure moves them back, so that the installation is as it was. A file
//      already gone counts as removed, so that a run after a failed one finishes the job;
//   3. the files moved aside deleted; then the install folder if it is empty by then (files of the
//      user's stay, and with them the folder) and the Start menu folder, also when the install folder
//      was gone already;
//   4. uninstallit: the values of the uninstall entry (the key stays); the start-up values;
//   5. last, the vault's key with "installdir", its bookmarks, groups and settings
//      (vault/core/store_layout.h).
// A step that fails names itself in the error message and ends the uninstallation; the vault's data
// and the record of the install folder are then still there, and the next run starts again.
#pragma once

#include <setup/install_layout.h>
#include <setup/install_steps.h>

#include <platform/install_files.h>
#include <platform/programs.h>
#include <platform/registry.h>
#include <widgets/host.h>

#include <string>

namespace ql::unql {

inline constexpr const char* kUninstallError =
    "There was an error uninstalling Quillory.\r\rPossible causes:\r\rQuillory is currently running on your "
    "system.\r\rQuillory has been manually deleted from your system.\r\rUninstall cannot continue.";
// The message for a step that failed, naming it.
[[nodiscard]] std::string uninstallErrorFor(const std::string& failed);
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
    // The whole uninstallation. False, after the error message, when it refused or a step failed.
    [[nodiscard]] bool uninstall();
    // The install folder when the uninstallation may start, nothing having changed; else nullopt.
    [[nodiscard]] std::optional<std::string> getinstallpath();
    // The steps, for the install folder that getinstallpath gave.
    [[nodiscard]] std::vector<layout::Step> steps(const std::string& installFolder);

private:
    // The files that must go: the program files and the shortcuts.
    [[nodiscard]] std::vector<std::string> filesToRemove(const std::string& installFolder);
    UninstallerServices s_;
};

} // namespace ql::unql
