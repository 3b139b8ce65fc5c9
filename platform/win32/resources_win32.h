// The raw-data (RT_RCDATA) resources of the running program.
#pragma once

#include <platform/resources.h>

namespace ql {

class Win32Resources final : public Resources {
public:
    std::optional<std::string> data(int id) override;
};

} // namespace ql
