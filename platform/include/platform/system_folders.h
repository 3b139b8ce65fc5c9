// The system's own folders: the user's temporary folder and the Windows folder.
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
};

} // namespace ql
