// The fuzz target's input: a 4-byte length n (low byte first), the favorites file's n bytes (fewer when the
// input ends first), then the mirror's bytes. The seed corpus is written in this form.
#pragma once

#include "aol_database.h"

#include <cstddef>
#include <cstdint>

namespace ql {

struct AolFuzzInput {
    AolBytes main, mirror;
};

inline AolFuzzInput splitAolFuzzInput(const std::uint8_t* data, std::size_t size) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) n |= std::size_t{data[i]} << (8 * i);
    std::size_t start = size < 4 ? size : 4;
    std::size_t mainEnd = start + (n < size - start ? n : size - start);
    return {AolBytes(data + start, data + mainEnd), AolBytes(data + mainEnd, data + size)};
}

inline AolBytes joinAolFuzzInput(const AolBytes& main, const AolBytes& mirror) {
    AolBytes out;
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((main.size() >> (8 * i)) & 0xFF));
    out.insert(out.end(), main.begin(), main.end());
    out.insert(out.end(), mirror.begin(), mirror.end());
    return out;
}

} // namespace ql
