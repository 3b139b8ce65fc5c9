#include "base64.h"

namespace ql {
namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                     static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (std::size_t rest = bytes.size() - i) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int a = decodeChar(text[i]), b = decodeChar(text[i + 1]);
        bool last = i + 4 == text.size();
        int c = (last && text[i + 2] == '=' && text[i + 3] == '=') ? -2 : decodeChar(text[i + 2]);
        int d = (last && text[i + 3] == '=') ? -2 : decodeChar(text[i + 3]);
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
