// Other programs: starting one (also with the user's own rights from a raised process), and telling whether one is
// running by its window or its single-instance mutex.
#pragma once

#include <optional>
#include <string>

namespace ql {

class Programs {
public:
    virtual ~Programs() = default;
    Programs() = default;
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    // Starts program in a normal window, with at most one argument. Both are quoted on the command
    // line, so that a path with blanks names that program and that file, never another. False when
    // the program could not be started.
    [[nodiscard]] virtual bool start(const std::string& program, const std::optional<std::string>& argument) = 0;
    // Starts program as start does, but always with the signed-in user's own rights: from a process
    // that runs with raised (administrator) rights, the desktop's shell, which runs with the user's
    // rights, is asked to start it. False when it could not be started that way; it is then never
    // started with raised rights.
    [[nodiscard]] virtual bool startAsUser(const std::string& program, const std::optional<std::string>& argument) = 0;
    // True when a top-level window with exactly this caption exists (shown or not).
    [[nodiscard]] virtual bool windowExists(const std::string& caption) = 0;
    // True when a mutex of that name exists in this session.
    [[nodiscard]] virtual bool mutexExists(const std::string& name) = 0;
};

} // namespace ql
