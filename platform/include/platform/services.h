// Small operating-system services: shell open, the screen, files and folders.
#pragma once

#include <string>

namespace ql {

// Opening a document or address with its registered handler.
class Shell {
public:
    virtual ~Shell() = default;
    // ShellExecute with the "open" verb, SW_SHOWNORMAL. Returns false when the shell refused.
    [[nodiscard]] virtual bool open(const std::string& target, const std::string& parameters,
                                    const std::string& workingFolder) = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    [[nodiscard]] virtual int width() = 0;
    [[nodiscard]] virtual int height() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    [[nodiscard]] virtual bool folderExists(const std::string& path) = 0;
};

} // namespace ql
