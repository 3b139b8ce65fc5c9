// Shell links of the in-memory files: a link is a file whose contents name its target, so that
// deleting and renaming it go through the files like any other file's.
#pragma once

#include "install_files_memory.h"

#include <platform/shell_links.h>

namespace ql {

class MemoryShellLinks final : public ShellLinks {
public:
    explicit MemoryShellLinks(MemoryInstallFiles& files) : files_(files) {}
    bool create(const std::string& linkPath, const std::string& target) override {
        return files_.writeFile(linkPath, kMark + target);
    }
    std::optional<std::string> target(const std::string& linkPath) override {
        auto contents = files_.contents(linkPath);
        if (!contents || contents->rfind(kMark, 0) != 0) return std::nullopt;
        return contents->substr(std::string(kMark).size());
    }

private:
    static constexpr const char* kMark = "link to ";
    MemoryInstallFiles& files_;
};

} // namespace ql
