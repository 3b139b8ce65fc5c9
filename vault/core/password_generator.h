// New passwords for the bookmark dialog: a length and the kinds of characters to use, each
// character drawn uniformly from the union of the chosen kinds with the system's random source, and
// the whole password drawn again while a chosen kind is missing. So every password of that length
// over those characters that holds each chosen kind at least once is equally likely.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

enum CharacterKind : unsigned {
    KindLower = 1,   // a-z
    KindUpper = 2,   // A-Z
    KindDigits = 4,  // 0-9
    KindSymbols = 8, // the 32 ASCII punctuation characters
};

struct PasswordRule {
    std::size_t length = 20;
    unsigned kinds = KindLower | KindUpper | KindDigits | KindSymbols;
};

inline constexpr std::size_t kMaxPasswordLength = 128;

// The characters of one kind, in ASCII order.
[[nodiscard]] std::string_view charactersOf(CharacterKind kind);
// The chosen kinds, in the order lower, upper, digits, symbols.
[[nodiscard]] std::vector<CharacterKind> kindsOf(unsigned kinds);

// Fills a buffer with random bytes (the system's generator by default).
using RandomBytes = std::function<void(unsigned char* buffer, std::size_t size)>;

struct GeneratedPassword {
    std::string password; // empty when refused
    std::string refusal;  // why the rule cannot be met, for the user
};

// A password by the rule, or a refusal: no kind chosen, a length of 0 or above kMaxPasswordLength, or
// a length shorter than the number of kinds chosen.
[[nodiscard]] GeneratedPassword generatePassword(const PasswordRule& rule, const RandomBytes& random = {});

// The chance that one position of a generated password holds one given character of the kind, under
// the redraw rule (the same for every position and every character of a kind), by inclusion and
// exclusion over the kinds that could be missing. For the tests of the generator's distribution.
[[nodiscard]] double positionProbability(const PasswordRule& rule, CharacterKind kind);

} // namespace ql
