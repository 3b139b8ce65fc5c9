// The system's folders for tests, as set.
#pragma once

#include <platform/system_folders.h>

namespace ql {

// Each call returns what its public field holds at that moment, so a test can change a folder
// midway. Of the defaults, only the temp folder ends with a backslash.
class FixedSystemFolders final : public SystemFolders {
public:
    std::string tempFolder() override { return temp; }
    std::string windowsFolder() override { return windows; }
    std::string localAppDataFolder() override { return localAppData; }
    std::string roamingAppDataFolder() override { return roamingAppData; }
    std::string temp = "C:\\Temp\\";
    std::string windows = "C:\\Windows";
    std::string localAppData = "C:\\Users\\User\\AppData\\Local";
    std::string roamingAppData = "C:\\Users\\User\\AppData\\Roaming";
};

} // namespace ql
