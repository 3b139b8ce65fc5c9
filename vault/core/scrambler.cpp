/*
 * Shifts each byte by a keyed sequence of draws, and back; the marker functions wrap the byte
 * functions. Both directions seed a new generator and draw once per byte in order, so they stay in
 * step.
 */
#include "scrambler.h"

namespace ql {

std::uint32_t scrambleSeed(std::string_view key) {
    std::uint32_t sum = 0;
    for (unsigned char c : key) sum += c;
    return sum;
}

std::string scrambleBytes(std::string_view text, std::string_view key) {
    LegacyRandom random(scrambleSeed(key));
    std::string out(text);
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) + random.below(100));
    return out;
}

std::string unscrambleBytes(std::string_view value, std::string_view key) {
    LegacyRandom random(scrambleSeed(key));
    std::string out(value);
    // A difference below zero wraps, and the cast keeps its low byte: 10 - 20 gives 246.
    for (char& c : out) c = static_cast<char>(static_cast<unsigned char>(c) - random.below(100));
    return out;
}

std::string scrambletext(std::string_view text, std::string_view key, char marker) {
    std::string marked(1, marker);
    marked += text;
    return scrambleBytes(marked, key);
}

std::string unscrambletext(std::string_view value, std::string_view key, char marker) {
    std::string plain = unscrambleBytes(value, key);
    // Checking for empty first keeps plain[0] a real byte.
    if (plain.empty() || plain[0] != marker) return {};
    return plain.substr(1);
}

} // namespace ql
