/*
 * Turns the raw bytes of a profile file into UTF-8 text and looks up one value in such text. The
 * two steps are separate: profileFileText picks the decoding from the first bytes, and
 * ReadProfileString scans the decoded text line by line, keeping nothing between calls. Each
 * result of a lookup, the default included, leaves through copyEntry, so quotes and length are
 * treated alike for both.
 */
#include "profile_file.h"

#include <platform/text.h>

namespace ql {
namespace {

// Bytes of multi-byte UTF-8 characters are 0x80 and above and fall outside these tests, so
// trimming never cuts into a character.
bool isProfileSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 26; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isProfileSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isProfileSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // An odd byte at the end is dropped, since a unit needs two.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = [&](std::size_t at) {
            const unsigned a = static_cast<unsigned char>(bytes[at]), b = static_cast<unsigned char>(bytes[at + 1]);
            return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
        };
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD; // a lone half of a pair
        portable_text::appendUtf8(out, c);
    }
    return out;
}

// The value with one pair of enclosing quotation marks removed and cut to limit code points.
std::string copyEntry(std::string_view value, std::size_t bufferSize) {
    // The size test keeps a lone quotation mark from counting as its own partner.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    // A size of 4 keeps 3 characters; 0 is handled apart because 0 - 1 would wrap to a huge limit.
    const std::size_t limit = bufferSize == 0 ? 0 : bufferSize - 1;
    std::size_t pos = 0, count = 0;
    while (pos < value.size() && count < limit) {
        (void)portable_text::nextCodePoint(value, pos);
        ++count;
    }
    return std::string(value.substr(0, pos));
}

} // namespace

std::string profileFileText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return utf16ToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return utf16ToUtf8(bytes.substr(2), true);
    return systemCodePageToUtf8(bytes);
}

std::string ReadProfileString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t bufferSize) {
    section = trimmed(section);
    key = trimmed(key);
    if (key.empty()) return copyEntry(defaultValue, bufferSize);
    // Only the first section of the name counts; searching is over once it has ended.
    enum class State { Before, Inside, After } state = section.empty() ? State::Inside : State::Before;
    std::size_t pos = 0;
    while (pos < text.size() && state != State::After) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimmed(text.substr(pos, end - pos));
        // CR LF yields an empty piece between the two, which is skipped below.
        pos = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                const bool match = equalIgnoringCase(line.substr(1, close - 1), section);
                // Inside a section any closed header ends the search, even one that repeats the
                // same name.
                if (state == State::Inside)
                    state = State::After;
                else if (match)
                    state = State::Inside;
                continue;
            }
        }
        if (state != State::Inside) continue;
        const std::size_t equals = line.find('=');
        // Without "=", equals is npos and substr takes the whole line as the key.
        if (!equalIgnoringCase(trimmed(line.substr(0, equals)), key)) continue;
        if (equals == std::string_view::npos) return copyEntry(defaultValue, bufferSize);
        return copyEntry(trimmed(line.substr(equals + 1)), bufferSize);
    }
    return copyEntry(defaultValue, bufferSize);
}

} // namespace ql
