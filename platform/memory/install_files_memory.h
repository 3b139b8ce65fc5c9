// An in-memory twin of the installer's files, with Windows' rules: drive letters, backslashes (a
// slash counts as one), names compared without regard to letter case, read-only files that cannot
// be deleted or overwritten, folders that go only when empty and not current. Folders list their
// files in the order they were made. A chosen path can be made to fail every operation on it, the
// n-th change from now can be made to fail, and a file can be held open as another program would.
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
    // The n-th change from now (0-based, counted as the journal counts them) fails, once.
    void failChangeAt(std::size_t n) { failChange_ = journal.size() + n; }
    // How many changes have been made (journal entries), for a test that fails each in turn.
    [[nodiscard]] std::size_t changes() const { return journal.size(); }
    // Another program holds the file open: it cannot be deleted, replaced, written or renamed.
    void hold(const std::string& path) { held_.insert(key(path)); }
    void release(const std::string& path) { held_.erase(key(path)); }

    [[nodiscard]] std::optional<std::string> contents(const std::string& path) const;
    [[nodiscard]] std::optional<unsigned> attributes(const std::string& path) const;
    // Every file and folder below folder (itself left out), by their full names as made, in order of making.
    [[nodiscard]] std::vector<std::string> below(const std::string& folder) const;
    [[nodiscard]] const std::string& currentFolder() const { return current_; }
    // Each change, as "create <path>", "delete <path>", "copy <from> <to>", "rename <from> <to>",
    // "remove <path>", "attributes <path>", "write <path>", "replace <from> <to>", in order; failed
    // ones too, with " failed".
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
    std::optional<std::string> readFile(const std::string& path) override;
    bool replaceFile(const std::string& from, const std::string& to) override;
    bool inUse(const std::string& path) override;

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
    [[nodiscard]] bool held(const std::string& path) const { return held_.count(key(path)) > 0; }
    bool log(const std::string& what, bool done);
    // True, once, for the change that failChangeAt chose.
    bool injected();
    Entry& put(const std::string& path, bool folder);
    // The file at from goes to to, with its contents and attributes; both checked by the caller.
    void move(const std::string& from, const std::string& to);

    std::map<std::string, Entry> entries_; // key(path) -> entry
    std::set<std::string> failing_;
    std::set<std::string> held_;
    std::optional<std::size_t> failChange_;
    std::string current_ = "C:\\";
    std::uint64_t made_ = 0;
};

} // namespace ql
