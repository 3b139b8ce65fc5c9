// Folders and files as the import and export code sees them: a folder's entries, a whole file read,
// written or deleted, a folder made, and the drives. Paths follow Windows' rules: a drive letter and a colon, then
// names separated by backslashes, names compared without regard to letter case. Texts are UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ql {

struct FolderEntry {
    std::string name; // without its folder
    bool isFolder = false;
};

class Folders {
public:
    virtual ~Folders() = default;
    Folders() = default;
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // The entries of a folder, in whatever order the system keeps them ("." and ".." left out);
    // nullopt when the folder is missing or cannot be listed.
    [[nodiscard]] virtual std::optional<std::vector<FolderEntry>> list(const std::string& folder) = 0;
    // The whole file; nullopt when it is missing or cannot be read.
    [[nodiscard]] virtual std::optional<std::string> readFile(const std::string& path) = 0;
    // True when a file or folder of that name exists.
    [[nodiscard]] virtual bool exists(const std::string& path) = 0;
    // Writes a new file beside the old one and then puts it in the old one's place, so that an
    // interruption leaves the old file or the new one, whole; the file keeps its attributes (hidden,
    // system, archive). False when it failed (the old file stays), and for a read-only file, which is
    // left as it is. A replacement interrupted between its two renames leaves the whole new file as
    // "<path>.ql-new" and no file at path: this, readFile and exists put it in its place.
    [[nodiscard]] virtual bool replaceFile(const std::string& path, const std::string& contents) = 0;
    // True when the file is there and marked read-only: replaceFile refuses it, and a caller can say so.
    [[nodiscard]] virtual bool readOnly(const std::string& path) = 0;
    // False when the file could not be deleted.
    [[nodiscard]] virtual bool deleteFile(const std::string& path) = 0;
    // Makes one folder inside a folder that exists. True when the folder is there afterwards (made now
    // or before); false when it could not be made (no parent folder, a file of that name, a name the
    // system refuses).
    [[nodiscard]] virtual bool createFolder(const std::string& path) = 0;
    // The drives, each as a letter and a colon ("C:"), in letter order.
    [[nodiscard]] virtual std::vector<std::string> drives() = 0;

    // How many times list() was called, for benchmarks and tests.
    [[nodiscard]] std::size_t listings() const { return listings_; }

protected:
    void countListing() { ++listings_; }

private:
    std::size_t listings_ = 0;
};

} // namespace ql
