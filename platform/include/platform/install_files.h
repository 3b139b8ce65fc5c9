// Files and folders as the installer and the uninstaller change them: folders made and removed,
// files written, read back, copied, renamed, replaced, deleted and given normal attributes, a
// folder's ordinary files listed, the process's current folder set. Paths follow Windows' rules (drive letter,
// backslashes, names compared without regard to letter case); texts are UTF-8. Every operation reports failure by its
// result and never throws.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ql {

class InstallFiles {
public:
    virtual ~InstallFiles() = default;
    InstallFiles() = default;
    InstallFiles(const InstallFiles&) = delete;
    InstallFiles& operator=(const InstallFiles&) = delete;

    // True when a file (not a folder) of that name exists.
    [[nodiscard]] virtual bool fileExists(const std::string& path) = 0;
    [[nodiscard]] virtual bool folderExists(const std::string& path) = 0;
    // Makes one folder; fails when it exists or the folder above it is missing.
    [[nodiscard]] virtual bool createFolder(const std::string& path) = 0;
    // Removes an empty folder that is not the current folder (a trailing backslash is allowed).
    [[nodiscard]] virtual bool removeFolder(const std::string& path) = 0;
    [[nodiscard]] virtual bool setCurrentFolder(const std::string& path) = 0;
    // Clears read-only, hidden, system and archive.
    [[nodiscard]] virtual bool setNormalAttributes(const std::string& path) = 0;
    // Fails on a missing or read-only file.
    [[nodiscard]] virtual bool deleteFile(const std::string& path) = 0;
    // Copies with the source's attributes, replacing a target that is not read-only.
    [[nodiscard]] virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    // Fails when the source is missing or the target exists.
    [[nodiscard]] virtual bool renameFile(const std::string& from, const std::string& to) = 0;
    // The names of the folder's files that are neither hidden, nor system files, nor folders, in the
    // system's order; nullopt when the folder cannot be listed.
    [[nodiscard]] virtual std::optional<std::vector<std::string>> ordinaryFiles(const std::string& folder) = 0;
    // Makes or replaces a file holding contents, and has them on disk before it returns.
    [[nodiscard]] virtual bool writeFile(const std::string& path, const std::string& contents) = 0;
    // The whole contents of a file; nullopt when it cannot be read.
    [[nodiscard]] virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // Moves from over to in one step, replacing a target that is not read-only, so that the target is
    // always the old file or the new one. Fails when the source is missing or the target is in use.
    [[nodiscard]] virtual bool replaceFile(const std::string& from, const std::string& to) = 0;
    // True when another program has the file open (a running program holds its own program file), so
    // that it can be neither deleted nor replaced now. False for a missing file.
    [[nodiscard]] virtual bool inUse(const std::string& path) = 0;
};

} // namespace ql
