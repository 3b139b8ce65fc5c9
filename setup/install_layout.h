// The install layout that the installer makes and the uninstaller takes away again.
//
//   install folder (default "C:\Program Files\Qlvault")   qlvault.exe, qlhelp.htm, readme.txt
//   Windows folder                                       unql.exe
//   Desktop (on request)                                 Quillory.lnk            -> install folder\qlvault.exe
//   Start Menu\programs\Quillory (on request)            Quillory.lnk, qlhelp.lnk, ReadMe.lnk -> the three files,
//                                                        Uninstall.lnk           -> Windows folder\unql.exe
//   HKCU\Software\Korvath\Bookmarks                      "installdir"  the install folder as entered
//   install folder                                       qlconnect.exe (the browsers' native messaging host),
//                                                        com.korvath.quillory.json (its manifest for the Chromium
//                                                        browsers), com.korvath.quillory.firefox.json (Firefox's),
//                                                        quillory.xpi (the packed extension for Firefox)
//   install folder\extension                             the unpacked extension (manifest.json, background.js, icons)
//   HKLM\Software\<browser>\NativeMessagingHosts\com.korvath.quillory   default value: the host manifest's path,
//       for Google\Chrome, Microsoft\Edge, Chromium, BraveSoftware\Brave-Browser, Vivaldi (the Chromium
//       browsers' manifest) and Mozilla (Firefox's); per machine, since the installer runs elevated
//   HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillory
//       "Displayname" "Quillory", "UninstallString" the uninstaller, "DisplayIcon" the vault program,
//       "DisplayVersion", "Publisher", "InstallLocation" the install folder, "NoModify" 1, "NoRepair" 1
//
// Desktop and Start Menu are the values of HKCU "...\Explorer\Shell Folders". Paths are folder,
// backslash and name.
#pragma once

#include <platform/programs.h>
#include <platform/registry.h>

#include <string>

namespace ql::layout {

inline constexpr const char* kVaultProgram = "qlvault.exe";
inline constexpr const char* kHelpPage = "qlhelp.htm";
inline constexpr const char* kReadme = "readme.txt";
inline constexpr const char* kUninstaller = "unql.exe";
// The browser connection: the host, its two manifests, the extension unpacked and packed.
inline constexpr const char* kConnectProgram = "qlconnect.exe";
inline constexpr const char* kHostManifest = "com.korvath.quillory.json";
inline constexpr const char* kFirefoxHostManifest = "com.korvath.quillory.firefox.json";
inline constexpr const char* kPackedExtension = "quillory.xpi";
inline constexpr const char* kExtensionFolder = "extension";
inline constexpr const char* kExtensionFiles[] = {"extension\\manifest.json", "extension\\background.js",
                                                  "extension\\icon-16.png",   "extension\\icon-32.png",
                                                  "extension\\icon-48.png",   "extension\\icon-128.png"};
struct NativeHostKey {
    const char* key; // under HKLM
    bool firefox;    // Firefox's manifest, else the Chromium browsers'
};
inline constexpr NativeHostKey kNativeHostKeys[] = {
    {"Software\\Google\\Chrome\\NativeMessagingHosts\\com.korvath.quillory", false},
    {"Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.korvath.quillory", false},
    {"Software\\Chromium\\NativeMessagingHosts\\com.korvath.quillory", false},
    {"Software\\BraveSoftware\\Brave-Browser\\NativeMessagingHosts\\com.korvath.quillory", false},
    {"Software\\Vivaldi\\NativeMessagingHosts\\com.korvath.quillory", false},
    {"Software\\Mozilla\\NativeMessagingHosts\\com.korvath.quillory", true}};
inline constexpr const char* kDefaultInstallFolder = "C:\\Program Files\\Qlvault";
inline constexpr const char* kInstallDirValue = "installdir";
inline constexpr const char* kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillory";
inline constexpr const char* kShortcut = "Quillory.lnk";
inline constexpr const char* kHelpShortcut = "qlhelp.lnk";
inline constexpr const char* kReadmeShortcut = "ReadMe.lnk";
inline constexpr const char* kUninstallShortcut = "Uninstall.lnk";
// The vault's main window and its single-instance guard, by which a running vault is known.
inline constexpr const char* kVaultCaption = "Quillory";
inline constexpr const char* kVaultMutex = "Local\\KorvathQuilloryVault";

// The values of the uninstall entry, in the order they are written.
inline constexpr const char* kUninstallValues[] = {"Displayname", "UninstallString", "DisplayIcon", "DisplayVersion",
                                                   "Publisher",   "InstallLocation", "NoModify",    "NoRepair"};

[[nodiscard]] inline std::string join(const std::string& folder, const std::string& name) {
    return folder + "\\" + name;
}

struct ShellFolders {
    std::string desktop, startMenu;
    // Start Menu + "\programs\Quillory".
    [[nodiscard]] std::string programGroup() const { return startMenu + "\\programs\\Quillory"; }
};

// Reads "Desktop" and "Start Menu" of the Shell Folders key, which is made when missing.
[[nodiscard]] ShellFolders getshellfolders(Registry& registry);

// True when a vault runs: its main window exists, or its single-instance guard does.
[[nodiscard]] inline bool vaultRunning(Programs& programs) {
    return programs.windowExists(kVaultCaption) || programs.mutexExists(kVaultMutex);
}

} // namespace ql::layout
