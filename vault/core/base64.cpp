/*
 * Turns bytes into padded base64 text and back. Encoding packs three bytes at a time into a 24-bit
 * number and emits it as four 6-bit digits; decoding reverses this for each group of four
 * characters. The decoder takes padding only at the end of the last group and gives nullopt for
 * the whole text otherwise, so a caller gets no partial result.
 */
#include "base64.h"

#include <platform/base64_digits.h>

namespace ql {

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes above 0x7F from being sign-extended where char is signed, which
        // would set bits outside their own place in v.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64Digits[v >> 18];
        out += kBase64Digits[(v >> 12) & 63];
        out += kBase64Digits[(v >> 6) & 63];
        out += kBase64Digits[v & 63];
    }
    // One or two bytes left over: "Ma" (0x4D 0x61) gives v = 0x4D6100, digits 19, 22 and 4, then
    // one "=": "TWE=".
    if (std::size_t rest = bytes.size() - i) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64Digits[v >> 18];
        out += kBase64Digits[(v >> 12) & 63];
        out += rest == 2 ? kBase64Digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int a = base64DigitValue(text[i]), b = base64DigitValue(text[i + 1]);
        bool last = i + 4 == text.size();
        // -2 marks allowed padding, apart from the -1 that refuses the text. The third place may
        // be "=" only when the fourth is too, and only in the last group.
        int c = (last && text[i + 2] == '=' && text[i + 3] == '=') ? -2 : base64DigitValue(text[i + 2]);
        int d = (last && text[i + 3] == '=') ? -2 : base64DigitValue(text[i + 3]);
        if (a < 0 || b < 0 || c == -1 || d == -1) return std::nullopt;
        unsigned v = static_cast<unsigned>(a) << 18 | static_cast<unsigned>(b) << 12;
        out += static_cast<char>(v >> 16);
        if (c >= 0) {
            v |= static_cast<unsigned>(c) << 6;
            out += static_cast<char>((v >> 8) & 255);
            if (d >= 0) out += static_cast<char>((v | static_cast<unsigned>(d)) & 255);
        } else if (d >= 0) {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace ql
