// The scrambler of stores written by earlier versions. It is no cipher: it only serves to read an
// old store once, after which the store is written again in the current form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ql {

// state <- state * 134775813 + 1 (mod 2^32); a draw below n is floor(state * n / 2^32).
class LegacyRandom {
public:
    explicit LegacyRandom(std::uint32_t seed) : state_(seed) {}
    std::uint32_t below(std::uint32_t n) {
        state_ = state_ * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * n) >> 32);
    }

private:
    std::uint32_t state_;
};

// The sum of the key's byte values.
std::uint32_t scrambleSeed(std::string_view key);

// Adds (or subtracts) one draw below 100 to each byte, modulo 256, the generator seeded from key.
std::string scrambleBytes(std::string_view text, std::string_view key);
std::string unscrambleBytes(std::string_view value, std::string_view key);

// The marker is put in front before scrambling and looked for after unscrambling.
std::string scrambletext(std::string_view text, std::string_view key, char marker);
// Empty text when the value is empty or the marker is not found.
std::string unscrambletext(std::string_view value, std::string_view key, char marker);

} // namespace ql
