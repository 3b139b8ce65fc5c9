// Secrets held in std::string: wiped where they lie before the memory goes back. A freed or shortened
// buffer keeps its bytes until something else is written there, and a short text lies inside the
// string object itself, so emptying a string is not enough.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace ql {

// Zeroes n bytes through a volatile pointer, so that the compiler cannot drop the stores as dead.
inline void wipeBytes(void* p, std::size_t n) noexcept {
    auto* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}

// Zeroes the whole buffer of s, its capacity and not only its size (a shorter text assigned over a
// longer one leaves the longer one's tail behind it), then empties s and gives its buffer back.
template <class Allocator> void wipeText(std::basic_string<char, std::char_traits<char>, Allocator>& s) noexcept {
    s.resize(s.capacity()); // within the capacity: no new buffer, and every byte becomes the text's
    wipeBytes(s.data(), s.size());
    s.clear();
    try {
        s.shrink_to_fit(); // an empty string goes back to the buffer inside the object, zeroed above
    } catch (...) {
        // The buffer stays, zeroed.
    }
}

// Each text wiped, then the vector's own buffer given back.
inline void wipeTexts(std::vector<std::string>& texts) noexcept {
    for (std::string& s : texts) wipeText(s);
    std::vector<std::string>().swap(texts);
}

} // namespace ql
