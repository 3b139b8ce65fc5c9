// The Win32 file system and registry subkeys behind the import's interfaces; UTF-8 through the W calls.
#pragma once

#include <platform/folders.h>
#include <platform/registry_subkeys.h>

namespace ql {

class Win32Folders final : public Folders {
public:
    std::optional<std::vector<FolderEntry>> list(const std::string& folder) override;
    std::optional<std::string> readFile(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool replaceFile(const std::string& path, const std::string& contents) override;
    bool readOnly(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    std::vector<std::string> drives() override;
};

class Win32RegistrySubkeys final : public RegistrySubkeys {
public:
    std::optional<std::vector<std::string>> subkeyNames(RootKey root, const std::string& path) override;
};

} // namespace ql
