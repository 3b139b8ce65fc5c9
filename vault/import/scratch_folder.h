// Folders of the vault's own on the real disk, for a library that opens its files only by name
// (SQLite, which reads a copy of a browser's database).
//
// On Windows the base is the user's temporary folder (%TEMP%, GetTempPath): each use makes a new
// folder "Quillory-" and 16 random hex digits there (a name that exists is never reused: the making
// fails and another name is drawn), writes its copies into it, and deletes it with all it holds when
// done, also after a failure. Natively the tests give a base folder of their own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql {

class ScratchFolders {
public:
    virtual ~ScratchFolders() = default;
    ScratchFolders() = default;
    ScratchFolders(const ScratchFolders&) = delete;
    ScratchFolders& operator=(const ScratchFolders&) = delete;

    // A new, empty folder of a unique name; nullopt when none could be made. The path is what the
    // system's file calls (and SQLite) take, in UTF-8, without a trailing separator.
    [[nodiscard]] virtual std::optional<std::string> makeFolder() = 0;
    // Writes a whole new file of that name into a folder made here. False when it failed.
    [[nodiscard]] virtual bool writeFile(const std::string& folder, const std::string& name,
                                         std::string_view bytes) = 0;
    // The path of a file of that name in a folder made here.
    [[nodiscard]] virtual std::string pathOf(const std::string& folder, const std::string& name) = 0;
    // Deletes a folder made here and everything in it.
    virtual void removeFolder(const std::string& folder) = 0;
};

// Scratch folders inside a real folder of the disk (std::filesystem, with UTF-8 paths).
class DiskScratchFolders final : public ScratchFolders {
public:
    explicit DiskScratchFolders(std::string base) : base_(std::move(base)) {}
    std::optional<std::string> makeFolder() override;
    bool writeFile(const std::string& folder, const std::string& name, std::string_view bytes) override;
    std::string pathOf(const std::string& folder, const std::string& name) override;
    void removeFolder(const std::string& folder) override;

private:
    std::string base_;
};

// A scratch folder that is removed when it goes out of scope.
class ScratchFolder {
public:
    explicit ScratchFolder(ScratchFolders& folders) : folders_(folders), path_(folders.makeFolder()) {}
    ~ScratchFolder() {
        if (path_) folders_.removeFolder(*path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] bool made() const { return path_.has_value(); }
    [[nodiscard]] bool write(const std::string& name, std::string_view bytes) {
        return path_ && folders_.writeFile(*path_, name, bytes);
    }
    [[nodiscard]] std::string pathOf(const std::string& name) { return path_ ? folders_.pathOf(*path_, name) : ""; }

private:
    ScratchFolders& folders_;
    std::optional<std::string> path_;
};

} // namespace ql
