// Other programs: CreateProcessW with the program named (or, from a raised process, the desktop
// shell's ShellExecute), FindWindowW and OpenMutexW.
#pragma once

#include <platform/programs.h>

namespace ql {

class Win32Programs final : public Programs {
public:
    bool start(const std::string& program, const std::optional<std::string>& argument) override;
    bool startAsUser(const std::string& program, const std::optional<std::string>& argument) override;
    bool windowExists(const std::string& caption) override;
    bool mutexExists(const std::string& name) override;
};

} // namespace ql
