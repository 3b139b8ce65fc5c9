// The vault's settings in the registry, with their storage conventions and defaults:
// texts are REG_SZ (missing reads as empty), booleans REG_DWORD 0 or 1 (missing or not a number
// takes the default), numbers as decimal text.
#pragma once

#include <platform/registry.h>
#include <platform/services.h>

#include <string>

namespace ql {

inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValue = "Bookmarks";
inline constexpr const char* kShellFoldersKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kNotFound = "Not Found";
inline constexpr unsigned kIdleLockProposal = 5;            // the minutes that Options proposes for the idle lock
inline constexpr const char* kAolMemberValue = "AOLMember"; // HKLM "Software\zov": the AOL screen name last chosen

inline constexpr unsigned kClipboardSecondsMin = 5, kClipboardSecondsMax = 600;

// The main window's copies of the settings, read at start-up.
struct VaultSettings {
    std::string ieFolder;       // "IEPath", after the folder rules
    std::string netscapeFolder; // "NetscapePath", after the folder rules
    std::string defBrowser;     // "DefBrowser"
    std::string installDir;     // "Installdir"
    std::string activateKey = "Ctrl+Alt+P";
    std::string favoriteKey = "Ctrl+Alt+B";
    bool messages = true;
    bool autoHide = false;
    bool icon = false;
    bool keepPass = true;
    bool showUser = true;
    // "ClipboardClear": seconds after which a copied user name, password or bookmark block leaves the
    // clipboard; a number outside kClipboardSecondsMin..Max takes the default.
    unsigned clipboardSeconds = 15;
    // "ShowPasswords": the list's Password column in clear; off, it shows bullets.
    bool showPasswords = true;
    // "IdleLock", a number (REG_DWORD): lock after this many minutes without input to the system; 0 is off.
    unsigned idleLockMinutes = 0;
    // Typed when the login field is left empty. Kept as a setting ("LoginDefault") rather than in code.
    std::string defaultLoginPassword = "gate951";
};

class SettingsStore {
public:
    SettingsStore(Registry& registry, FileSystem& files) : reg_(registry), files_(files) {}

    // Everything of the vault's key, in the order start-up reads it, with the defaults and folder rules.
    [[nodiscard]] VaultSettings readAll();
    // Writes the settings that the Options dialog owns, in the order the dialog applies them.
    void writeAll(const VaultSettings& s);

    // "FontSize": decimal text; anything else, and any error, gives 8.
    [[nodiscard]] int readFontSize();
    void writeFontSize(int size);

    // The start-up value: the program's full path, quoted, followed by " /S".
    [[nodiscard]] std::string readStartupCommand();
    void writeStartupCommand(const std::string& programPath);
    void removeStartupCommand();

    // The rules applied to a folder setting as read: a trailing backslash unless empty or "Not Found".
    [[nodiscard]] static std::string withTrailingBackslash(std::string folder);

private:
    Registry& reg_;
    FileSystem& files_;
};

} // namespace ql
