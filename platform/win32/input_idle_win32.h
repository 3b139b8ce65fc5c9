// The session's time without input, from GetLastInputInfo.
#pragma once

#include <platform/input_idle.h>

namespace ql {

class Win32InputIdle final : public InputIdle {
public:
    std::uint64_t idleMs() override;
};

} // namespace ql
