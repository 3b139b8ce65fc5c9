// Random bytes from the operating system's generator.
#pragma once

#include <cstddef>

namespace ql {

// Fills buffer with size random bytes; throws std::runtime_error when the system has none to give.
void systemRandomBytes(void* buffer, std::size_t size);

} // namespace ql
