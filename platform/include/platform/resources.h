// Data that a program carries inside itself (raw-data resources, by number).
#pragma once

#include <optional>
#include <string>

namespace ql {

class Resources {
public:
    virtual ~Resources() = default;
    Resources() = default;
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // The bytes of the resource; nullopt when the program has none of that number.
    [[nodiscard]] virtual std::optional<std::string> data(int id) = 0;
};

} // namespace ql
