// Installations and uninstallations as lists of steps. Each step says what it does, in words that
// finish the sentence "Setup could not ...", and tells whether it did it; a list runs in order and
// stops at its first failure, so that the steps after it, and what they would make irreversible, are
// never reached. A registry error (RegistryError) fails its step like a false result.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql::layout {

struct Step {
    std::string what; // e.g. "write C:\Program Files\Qlvault\qlvault.exe"
    std::function<bool()> run;
};

// The outcome of a list: nullopt when every step was done, else what the failed step does, with the
// registry's message after it when that was the cause.
[[nodiscard]] std::optional<std::string> runSteps(const std::vector<Step>& steps);

// A full path of a folder that is not a drive's root: "X:\name..." or "\\server\share\name...",
// with no empty, "." or ".." part, no part ending in a dot or a blank, and no character that a
// Windows name cannot hold. Trailing backslashes are left out of the result; nullopt when the text
// is no such path.
[[nodiscard]] std::optional<std::string> fullFolderPath(const std::string& text);

} // namespace ql::layout
