// Small pieces of the windows' message texts.
#pragma once

#include <cstddef>
#include <string>

namespace ql {

// "1 bookmark", "2 bookmarks": the number with the word of its count.
[[nodiscard]] inline std::string counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace ql
