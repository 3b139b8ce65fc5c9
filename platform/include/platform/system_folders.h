// The system's own folders: the user's temporary folder, the Windows folder, and the user's application
// data folders (where browsers keep their profiles).
#pragma once

#include <string>

namespace ql {

class SystemFolders {
public:
    virtual ~SystemFolders() = default;
    SystemFolders() = default;
    SystemFolders(const SystemFolders&) = delete;
    SystemFolders& operator=(const SystemFolders&) = delete;

    // GetTempPath as the system gives it (normally with a trailing backslash).
    [[nodiscard]] virtual std::string tempFolder() = 0;
    // GetWindowsDirectory, without a trailing backslash.
    [[nodiscard]] virtual std::string windowsFolder() = 0;
    // %LOCALAPPDATA% and %APPDATA% (the known folders LocalAppData and RoamingAppData), without a
    // trailing backslash; empty when the system has none.
    [[nodiscard]] virtual std::string localAppDataFolder() = 0;
    [[nodiscard]] virtual std::string roamingAppDataFolder() = 0;
};

} // namespace ql
