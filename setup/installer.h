// The installer's steps, apart from its windows: the checks that change nothing, the questions about
// a previous password and the Netscape profile search, then the installation as a list of steps (see
// install_steps.h), and the programs started at the end. The layout it makes is described in
// install_layout.h.
//
// Order of an installation:
//   1. refuse, with a message and before anything changes, a folder that is no full path, a vault
//      that runs (its window, its single-instance guard) and a file to be replaced that a running
//      program holds;
//   2. rewritereg: the questions about a previous password (the answer is only remembered) and the
//      Netscape profile search;
//   3. the carried files unpacked in memory and checked (a damaged one stops here);
//   4. the install folder made; each file written beside its place under a new name of its own
//      ("qlvault.exe.ql-new"), read back and compared; only then each old file moved aside
//      ("qlvault.exe.ql-old") and the new one put in its place (the vault program first) and read back
//      again; a failure puts the old files back. The old ones are deleted once every new one is in
//      place, and a file that was there before is never used;
//   5. "installdir" and the uninstall entry, once the files are in place;
//   6. the shortcuts, each made under its final name after the old one went;
//   7. last, when the user twice chose so, the old vault forgotten (vault/core/store_layout.h).
// A failed step names itself in the error message and ends the installation; the steps after it
// are not run, and the new files not yet in place are deleted again.
#pragma once

#include "install_layout.h"

#include "install_steps.h"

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

// The files that the setup program carries (gzip-compressed, payload.h), by resource number, and the
// folder each goes to.
struct PayloadFile {
    const char* name;
    int resource;
    bool toWindowsFolder;
};
inline constexpr PayloadFile kPayload[] = {{layout::kVaultProgram, 101, false},
                                           {layout::kHelpPage, 102, false},
                                           {layout::kReadme, 103, false},
                                           {layout::kUninstaller, 104, true},
                                           {layout::kConnectProgram, 105, false},
                                           {layout::kHostManifest, 106, false},
                                           {layout::kFirefoxHostManifest, 107, false},
                                           {layout::kPackedExtension, 108, false},
                                           {layout::kExtensionFiles[0], 109, false},
                                           {layout::kExtensionFiles[1], 110, false},
                                           {layout::kExtensionFiles[2], 111, false},
                                           {layout::kExtensionFiles[3], 112, false},
                                           {layout::kExtensionFiles[4], 113, false},
                                           {layout::kExtensionFiles[5], 114, false}};
// The suffix of a carried file written beside its place, before it replaces the one there.
inline constexpr const char* kNewFileSuffix = ".ql-new";

inline constexpr const char* kNotAFullPath =
    "Please enter the full path of the folder to install Quillory to, for example C:\\Program Files\\Qlvault.";
inline constexpr const char* kCloseTheVault =
    "Quillory is running on your system. Please close it, then press Install again.";
inline constexpr const char* kVaultNotStarted =
    "Setup could not start Quillory. Please start it from its shortcut or from the folder it was installed to.";

struct InstallerServices {
    Registry& registry;
    RegistrySubkeys& subkeys;
    Folders& searchFolders; // what the Netscape profile search walks
    InstallFiles& files;
    ShellLinks& links;
    Programs& programs;
    SystemFolders& system;
    Resources& payload; // the carried files
    ui::Dialogs& dialogs;
};

struct InstallChoices {
    std::string installFolder;
    bool desktopShortcut = false;
    bool startMenuShortcuts = false;
};

// The error message that names what failed ("write C:\...\qlvault.exe").
[[nodiscard]] std::string installErrorFor(const std::string& failed);

// The folder chooser's path field for the list's folder: the folder and "\qlvault", with the
// doubled backslash after a drive root ("C:\" + "\qlvault") made single.
[[nodiscard]] std::string chooserPath(const std::string& listFolder);

// Makes the folder; when that fails, every folder on the way to it, one level after the other.
// True when the folder exists at the end.
[[nodiscard]] bool createFolderLevels(InstallFiles& files, const std::string& folder);

class Installer {
public:
    explicit Installer(InstallerServices services) : s_(services) {}

    [[nodiscard]] bool vaultRunning() { return layout::vaultRunning(s_.programs); }

    // Why Install cannot go on, before anything changes (nullopt: it can); the message for the user.
    // *folder becomes the install folder as it will be recorded.
    [[nodiscard]] std::optional<std::string> refusal(const std::string& typedFolder, std::string* folder);

    // Asks about a previous password; then runs the Netscape profile search with processing(true)
    // before and processing(false) after it. True when the user twice chose to lose the old
    // bookmarks: install() forgets them once the files are in place.
    [[nodiscard]] bool rewritereg(const std::function<void(bool)>& processing);

    // The steps of the installation into choices.installFolder (a full path, see refusal).
    [[nodiscard]] std::vector<layout::Step> steps(const InstallChoices& choices, bool forgetOldVault);
    // Runs the steps. False, after the error message that names the failed step, when one failed.
    [[nodiscard]] bool install(const InstallChoices& choices, bool forgetOldVault);

    // Starts the vault and shows the readme in Notepad, each with the user's own rights, never the
    // installer's; says so when the vault could not be started that way.
    void startVaultAndReadme(const std::string& installFolder);

    [[nodiscard]] std::string windowsFolder() { return s_.system.windowsFolder(); }

private:
    [[nodiscard]] std::string targetOf(const PayloadFile& file, const std::string& installFolder);
    void shortcutSteps(const InstallChoices& choices, std::vector<layout::Step>& steps);
    void uninstallsetup(const std::string& installFolder);
    InstallerServices s_;
    // The carried files, unpacked by the first step, in the order of kPayload.
    std::vector<std::string> unpacked_;
};

} // namespace ql::setup
