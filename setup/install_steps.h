// Installations and uninstallations as lists of steps. Each step says what it does, in words that
// finish the sentence "Setup could not ...", and tells whether it did it; a list runs in order and
// stops at its first failure, so that the steps after it, and what they would make irreversible, are
// never reached. A step that can be taken back says how: after a failure the steps done are taken back
// in reverse order, as far back as the last one done that cannot be (from there on, what is done
// stays, and a later run finishes it). A registry error (RegistryError) fails its step like a false
// result.
#pragma once

#include <platform/install_files.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ql::layout {

struct Step {
    std::string what; // e.g. "write C:\Program Files\Qlvault\qlvault.exe"
    std::function<bool()> run;
    std::function<void()> undo{}; // empty: the step cannot be taken back
};

// The suffix of a file moved aside before it goes or is replaced ("qlvault.exe.ql-old").
inline constexpr const char* kAsideSuffix = ".ql-old";

// The step that moves a file aside under its name with kAsideSuffix (after one left there by an earlier
// run went), taken back by moving it back; a missing file is nothing to move.
[[nodiscard]] Step moveAside(InstallFiles& files, const std::string& path);

// Deletes a file that is there (normal attributes first); true when it is not there at the end.
[[nodiscard]] bool deleteIfThere(InstallFiles& files, const std::string& path);

// The outcome of a list: nullopt when every step was done, else what the failed step does, with the
// registry's message after it when that was the cause.
[[nodiscard]] std::optional<std::string> runSteps(const std::vector<Step>& steps);

// A full path of a folder that is not a drive's root: "X:\name..." or "\\server\share\name...",
// with no empty, "." or ".." part, no part ending in a dot or a blank, and no character that a
// Windows name cannot hold. Trailing backslashes are left out of the result; nullopt when the text
// is no such path.
[[nodiscard]] std::optional<std::string> fullFolderPath(const std::string& text);

} // namespace ql::layout
