/*
 * Converts text between UTF-8 and a UTF-7 form in which most printable ASCII stands for itself and
 * other characters travel in runs: '+', base64 digits over UTF-16 units, '-'. The encoder gathers
 * neighbouring code points as UTF-16 units and writes them as one run once a direct character or
 * the end of the text comes. The decoder collects the units of a run and turns them into UTF-8
 * when that run ends.
 */
#include <platform/base64_digits.h>
#include <platform/text.h>
#include <platform/utf7.h>

#include <cstdint>

namespace ql {
namespace {

// Printable ASCII but "+", "\" and "~".
bool isDirect(char32_t c) { return c >= 0x20 && c < 0x7F && c != '+' && c != '\\' && c != '~'; }

bool isTrimmedAtEnds(char32_t c) { return c == ' ' || c == '"' || c == '\''; }

void appendUtf16(std::u16string& units, char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its lower ten, 0x200,
        // give 0xDE00.
        c -= 0x10000;
        units += static_cast<char16_t>(0xD800 + (c >> 10));
        units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        units += static_cast<char16_t>(c);
    }
}

void appendRun(std::string& out, const std::u16string& units) {
    out += '+';
    std::uint32_t bits = 0;
    int count = 0;
    for (char16_t u : units) {
        bits = (bits << 16) | u;
        count += 16;
        while (count >= 6) {
            count -= 6;
            out += kBase64Digits[(bits >> count) & 0x3F];
        }
    }
    // A single unit leaves 4 bits over, filled up with two zero bits: 0x00E9 becomes the digit
    // values 0, 14 and 36.
    if (count > 0) out += kBase64Digits[(bits << (6 - count)) & 0x3F];
    out += '-';
}

} // namespace

std::string encodeUtf7(std::string_view utf8) {
    std::string out;
    std::u16string run;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const bool first = pos == 0;
        const char32_t c = portable_text::nextCodePoint(utf8, pos);
        const bool last = pos == utf8.size();
        // Blanks and quotes are direct only inside the text: "a b" keeps its blank, while the
        // leading one of " a" goes into a run.
        if (isDirect(c) && !((first || last) && isTrimmedAtEnds(c))) {
            if (!run.empty()) {
                appendRun(out, run);
                run.clear();
            }
            out += static_cast<char>(c);
        } else if (c == '+' && run.empty()) {
            out += "+-";
        } else {
            // A '+' met while a run is open also lands here and joins the run.
            appendUtf16(run, c);
        }
    }
    if (!run.empty()) appendRun(out, run);
    return out;
}

std::string decodeUtf7(std::string_view utf7) {
    std::string out;
    std::u16string units;
    const auto flush = [&] {
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t c = units[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            else if (c >= 0xD800 && c < 0xE000)
                c = 0xFFFD;
            portable_text::appendUtf8(out, c);
        }
        units.clear();
    };
    std::size_t i = 0;
    while (i < utf7.size()) {
        if (utf7[i] != '+') {
            // Outside a run every byte stands for itself; a UTF-8 sequence is kept whole.
            const std::size_t start = i;
            (void)portable_text::nextCodePoint(utf7, i);
            out.append(utf7.substr(start, i - start));
            continue;
        }
        ++i;
        if (i < utf7.size() && utf7[i] == '-') {
            out += '+';
            ++i;
            continue;
        }
        std::uint32_t bits = 0;
        int count = 0;
        for (int v; i < utf7.size() && (v = base64DigitValue(utf7[i])) >= 0; ++i) {
            bits = (bits << 6) | static_cast<std::uint32_t>(v);
            count += 6;
            // Three digits bring 18 bits: one unit is taken and 2 bits stay. What is left at the
            // run's end is padding and is dropped.
            if (count >= 16) {
                count -= 16;
                units += static_cast<char16_t>((bits >> count) & 0xFFFF);
            }
        }
        if (i < utf7.size() && utf7[i] == '-') ++i;
        flush();
    }
    return out;
}

} // namespace ql
