// How long the whole system has gone without input (keyboard or mouse, to any program of the session).
#pragma once

#include <cstdint>

namespace ql {

class InputIdle {
public:
    virtual ~InputIdle() = default;
    // Milliseconds since the last input; 0 when it cannot be told.
    [[nodiscard]] virtual std::uint64_t idleMs() = 0;
};

} // namespace ql
