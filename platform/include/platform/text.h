// Text inside the programs is UTF-8. Case-blind comparison of names and addresses follows the
// system's rules (on Windows CompareStringOrdinal and CompareStringEx; natively a portable twin that
// folds Latin-1, Latin Extended-A, Greek and Cyrillic), in these few functions used everywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ql {

// Equal when upper-cased code point by code point, as CompareStringOrdinal with bIgnoreCase.
[[nodiscard]] bool equalIgnoringCase(std::string_view a, std::string_view b);
// Below zero, zero or above zero, in the user's locale's order without regard to case ("Über" before "Zoo").
[[nodiscard]] int compareIgnoringCase(std::string_view a, std::string_view b);
[[nodiscard]] inline bool lessIgnoringCase(std::string_view a, std::string_view b) {
    return compareIgnoringCase(a, b) < 0;
}
[[nodiscard]] bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
// Bytes whose order (as std::string compares them) is compareIgnoringCase's order: for sorting many
// texts, each key is made once instead of each text being compared again and again. The append form
// puts the key at the end of out, so that the keys of a long list can share one buffer.
void appendSortKeyIgnoringCase(std::string& out, std::string_view text);
[[nodiscard]] inline std::string sortKeyIgnoringCase(std::string_view text) {
    std::string key;
    appendSortKeyIgnoringCase(key, text);
    return key;
}

// The text as a search compares it, without regard to case or accents: "Café" and "CAFE" fold to the
// same bytes. On Windows the system's mappings (FoldString decomposes, the accents go, LCMapStringEx
// upper-cases, in the invariant locale so that the user's language never changes a match); natively
// the portable twin. Fold each text once and compare the folded forms as bytes.
[[nodiscard]] std::string foldForSearch(std::string_view text);

// Bytes in the system's ANSI code page (old stores, DDE text, files without a byte-order mark),
// which GetACP no longer reports once a program declares UTF-8, to UTF-8 and back. Natively the
// system code page is taken to be Windows-1252. A character the code page lacks becomes "?".
[[nodiscard]] std::string systemCodePageToUtf8(std::string_view bytes);
[[nodiscard]] std::string utf8ToSystemCodePage(std::string_view text);
// The text in the system's ANSI code page when every character of it is there and reads back as
// itself (no "?" and no look-alike put in its place); nullopt otherwise.
[[nodiscard]] std::optional<std::string> utf8ToSystemCodePageExactly(std::string_view text);

namespace portable_text {
// The portable twin, in every build so that both can be tested side by side.
[[nodiscard]] bool equalIgnoringCase(std::string_view a, std::string_view b);
[[nodiscard]] int compareIgnoringCase(std::string_view a, std::string_view b);
[[nodiscard]] std::string sortKeyIgnoringCase(std::string_view text);
void appendSortKeyIgnoringCase(std::string& out, std::string_view text);
// Upper-cased code point by code point: texts equal ignoring case have the same one (a key for the
// in-memory twins' names, which ignore case as the system's do).
[[nodiscard]] std::string upperCased(std::string_view text);
// Upper-cased with the accents of Latin letters taken off, as foldForSearch.
[[nodiscard]] std::string foldedForSearch(std::string_view text);
[[nodiscard]] std::string windows1252ToUtf8(std::string_view bytes);
[[nodiscard]] std::string utf8ToWindows1252(std::string_view text);
// Decodes one code point at pos and advances pos; an invalid byte reads as itself (Latin-1), and so
// does the first byte of a longer form than a character needs, of a surrogate or of a code point past
// U+10FFFF, as the system's reader takes none of them for a character.
[[nodiscard]] char32_t nextCodePoint(std::string_view text, std::size_t& pos);
void appendUtf8(std::string& out, char32_t c);
// Writes c's one to four bytes to out and returns how many.
std::size_t encodeUtf8(char32_t c, char* out);
} // namespace portable_text

} // namespace ql
