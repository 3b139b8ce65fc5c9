// Little-endian numbers appended to a byte string, for the binary formats.
#pragma once

#include <cstdint>
#include <string>

namespace ql {

inline void putU8(std::string& out, std::uint32_t v) { out += static_cast<char>(v & 0xFF); }
inline void putU16(std::string& out, std::uint32_t v) {
    putU8(out, v);
    putU8(out, v >> 8);
}
inline void putU32(std::string& out, std::uint32_t v) {
    putU16(out, v);
    putU16(out, v >> 16);
}
inline void patchU32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace ql
