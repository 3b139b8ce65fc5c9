// The time without input as a test sets it.
#pragma once

#include <platform/input_idle.h>

namespace ql {

class ManualInputIdle final : public InputIdle {
public:
    std::uint64_t idleMs() override { return idle; }
    std::uint64_t idle = 0;
};

} // namespace ql
