// An in-memory twin of the installer's files, with Windows' rules: drive letters, backslashes (a
// slash counts as one), names compared without regard to letter case, read-only files that cannot
// be deleted or overwritten, folders that go only when empty and not current. Folders list their
// files in the order they were made. A chosen path can be made to fail every operation on it.
#pragma once

#include <platform/install_files.h>

#include <cstdint>
#include <map>
#include <set>

namespace ql {

class MemoryInstallFiles final : public InstallFiles {
public:
    enum Attribute : unsigned { ReadOnly = 1, Hidden = 2, System = 4, Archive = 32 };

    // Drive C: exists from the start.
    MemoryInstallFiles();

    // Makes the file, and every folder above it.
    void addFile(const std::string& path, std::string contents = {}, unsigned attributes = 0);
    // Makes the folder and every folder above it.
    void addFolder(const std::string& path);
    // Every operation on this exact path fails from now on.
    void failAt(const std::string& path) { failing_.insert(key(path)); }

    [[nodiscard]] std::optional<std::string> contents(const std::string& path) const;
    [[nodiscard]] std::optional<unsigned> attributes(const std::string& path) const;
    // Every file and folder below folder (itself left out), by their full names as made, in order of making.
    [[nodiscard]] std::vector<std::string> below(const std::string& folder) const;
    [[nodiscard]] const std::string& currentFolder() const { return current_; }
    // Each change, as "create <path>", "delete <path>", "copy <from> <to>", "rename <from> <to>",
    // "remove <path>", "attributes <path>", "write <path>", in order; failed ones too, with " failed".
    std::vector<std::string> journal;

    bool fileExists(const std::string& path) override;
    bool folderExists(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    bool removeFolder(const std::string& path) override;
    bool setCurrentFolder(const std::string& path) override;
    bool setNormalAttributes(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool copyFile(const std::string& from, const std::string& to) override;
    bool renameFile(const std::string& from, const std::string& to) override;
    std::optional<std::vector<std::string>> ordinaryFiles(const std::string& folder) override;
    bool writeFile(const std::string& path, const std::string& contents) override;

private:
    struct Entry {
        std::string path; // as made, without a trailing backslash
        bool folder = false;
        unsigned attributes = 0;
        std::string contents;
        std::uint64_t order = 0;
    };
    [[nodiscard]] static std::string normal(const std::string& path);
    [[nodiscard]] static std::string key(const std::string& path);
    [[nodiscard]] static std::string parentKey(const std::string& key);
    [[nodiscard]] const Entry* find(const std::string& path) const;
    [[nodiscard]] bool fails(const std::string& path) const { return failing_.count(key(path)) > 0; }
    bool log(const std::string& what, bool done);
    Entry& put(const std::string& path, bool folder);

    std::map<std::string, Entry> entries_; // key(path) -> entry
    std::set<std::string> failing_;
    std::string current_ = "C:\\";
    std::uint64_t made_ = 0;
};

} // namespace ql
