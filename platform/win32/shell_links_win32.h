// Shell links through CLSID_ShellLink, IShellLinkW and IPersistFile. Each call initialises COM for
// the thread for its own duration.
#pragma once

#include <platform/shell_links.h>

namespace ql {

class Win32ShellLinks final : public ShellLinks {
public:
    bool create(const std::string& linkPath, const std::string& target) override;
    std::optional<std::string> target(const std::string& linkPath) override;
};

} // namespace ql
