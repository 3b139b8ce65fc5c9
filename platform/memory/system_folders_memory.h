// The system's folders for tests, as set.
#pragma once

#include <platform/system_folders.h>

namespace ql {

class FixedSystemFolders final : public SystemFolders {
public:
    std::string tempFolder() override { return temp; }
    std::string windowsFolder() override { return windows; }
    std::string temp = "C:\\Temp\\";
    std::string windows = "C:\\Windows";
};

} // namespace ql
