// Timers of the window thread and the clock. Callbacks always run on the thread that pumps messages
// (or, in tests, inside ManualTimers::advance).
#pragma once

#include <cstdint>
#include <functional>

namespace ql {

using TimerId = std::uint32_t;

class Timers {
public:
    virtual ~Timers() = default;
    // A repeating timer; it fires every intervalMs until stopped.
    [[nodiscard]] virtual TimerId start(unsigned intervalMs, std::function<void()> onFire) = 0;
    virtual void stop(TimerId id) = 0;
    // Milliseconds since an arbitrary start, monotonic.
    [[nodiscard]] virtual std::uint64_t nowMs() = 0;
};

} // namespace ql
