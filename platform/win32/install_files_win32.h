// The installer's files through the W calls of Windows, with UTF-8 paths.
#pragma once

#include <platform/install_files.h>

namespace ql {

// Implements the InstallFiles interface without any fields of its own, so calls depend on each
// other only through the file system and the process's current folder.
class Win32InstallFiles final : public InstallFiles {
public:
    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    bool removeFolder(const std::string& path) override;
    bool setCurrentFolder(const std::string& path) override;
    bool setNormalAttributes(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to) override;
    bool renameFile(const std::string& from, const std::string& to) override;
    // Names without their folder; hidden files, system files and subfolders are left out. No value
    // means the listing could not be started.
    std::optional<std::vector<std::string>> ordinaryFiles(const std::string& folder) override;
    bool writeFile(const std::string& path, const std::string& contents) override;
    std::optional<std::string> readFile(const std::string& path) override;
    // Moves from over to, taking the place of an existing file.
    bool replaceFile(const std::string& from, const std::string& to) override;
    bool inUse(const std::string& path) override;
};

} // namespace ql
