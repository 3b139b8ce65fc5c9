// GetTempPathW, GetWindowsDirectoryW and SHGetKnownFolderPath.
#pragma once

#include <platform/system_folders.h>

namespace ql {

// Answers each query with a fresh system call and keeps no state; an empty string means the call
// failed.
class Win32SystemFolders final : public SystemFolders {
public:
    std::string tempFolder() override;
    std::string windowsFolder() override;
    std::string localAppDataFolder() override;
    std::string roamingAppDataFolder() override;
};

} // namespace ql
