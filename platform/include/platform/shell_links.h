// Shell links (".lnk" files): made with a target path alone, and their target read back.
#pragma once

#include <optional>
#include <string>

namespace ql {

class ShellLinks {
public:
    virtual ~ShellLinks() = default;
    ShellLinks() = default;
    ShellLinks(const ShellLinks&) = delete;
    ShellLinks& operator=(const ShellLinks&) = delete;

    // Saves a link at linkPath whose target is target; no arguments, folder, icon or description.
    [[nodiscard]] virtual bool create(const std::string& linkPath, const std::string& target) = 0;
    // The target of the link at linkPath; nullopt when it is no readable link.
    [[nodiscard]] virtual std::optional<std::string> target(const std::string& linkPath) = 0;
};

} // namespace ql
