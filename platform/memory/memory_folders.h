// An in-memory file system for tests, with Windows' path rules: a drive letter and a colon, names
// separated by backslashes (a slash is taken as one too), names compared without regard to letter
// case. A folder lists its entries in the order they were made, never sorted, so that code which
// needs an order has to make it. A chosen folder can be made unlistable and a chosen file unreadable.
// Files keep attributes as Windows does, and a replacement follows the Win32 one's rules (a read-only
// file refused, a pending "<path>.ql-new" beside a missing file put in its place).
#pragma once

#include <platform/folders.h>
#include <platform/registry_subkeys.h>

#include <memory>
#include <set>

namespace ql {

class MemoryRegistry;

class MemoryFolders final : public Folders {
public:
    MemoryFolders();
    ~MemoryFolders() override;

    // Makes the file, and every folder above it, holding contents (replacing a file of that name).
    void addFile(const std::string& path, std::string contents = {});
    // Makes the folder and every folder above it.
    void addFolder(const std::string& path);
    // Listing this folder, making it, or reading, replacing or deleting this file, fails from now on.
    void failAt(const std::string& path);
    // A file's attributes, with the values Windows gives them; a new file has none.
    static constexpr unsigned readOnlyAttribute = 0x1, hiddenAttribute = 0x2, systemAttribute = 0x4,
                              archiveAttribute = 0x20;
    void setAttributes(const std::string& path, unsigned attributes);
    // nullopt when there is no such file or folder.
    [[nodiscard]] std::optional<unsigned> attributes(const std::string& path);

    std::optional<std::vector<FolderEntry>> list(const std::string& folder) override;
    std::optional<std::string> readFile(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool replaceFile(const std::string& path, const std::string& contents) override;
    bool readOnly(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    std::vector<std::string> drives() override;

    struct Node;

private:
    Node* find(const std::string& path);
    Node* make(const std::string& path, bool folder);
    bool failing(const std::string& path);
    void restorePending(const std::string& path);

    std::unique_ptr<Node> root_; // its children are the drives
    std::vector<std::string> failing_;
};

// The subkeys of the in-memory registry. It keeps key names in lower case, so the names come back
// in lower case and in letter order.
class MemoryRegistrySubkeys final : public RegistrySubkeys {
public:
    explicit MemoryRegistrySubkeys(MemoryRegistry& registry) : registry_(registry) {}
    std::optional<std::vector<std::string>> subkeyNames(RootKey root, const std::string& path) override;

private:
    MemoryRegistry& registry_;
};

} // namespace ql
