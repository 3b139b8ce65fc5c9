// Joins texts into one string with a single allocation.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ql {

[[nodiscard]] inline std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view p : parts) size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts) out += p;
    return out;
}

} // namespace ql
