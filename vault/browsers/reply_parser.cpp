/*
 * Splits a browser's reply into fields in one pass from left to right, then takes the first two as
 * address and title. The index i only moves forward, and blanks are skipped before each field.
 */
#include "reply_parser.h"

namespace ql {
namespace {
// The cast keeps bytes from 128 up out of the range where char is signed; they would be negative
// otherwise.
bool isSpace(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}
} // namespace

std::vector<std::string> parseReplyFields(std::string_view reply) {
    // The reply is NUL-terminated text; nothing after a byte 0 belongs to it (and a bare field
    // could not step over one).
    reply = reply.substr(0, reply.find('\0'));
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = reply.size();
    auto skipSpace = [&] {
        while (i < n && isSpace(reply[i])) ++i;
    };
    skipSpace();
    while (i < n) {
        std::string field;
        if (reply[i] == '"') {
            for (++i; i < n; ++i) {
                if (reply[i] == '"') {
                    // Inside quotes, "" adds one quote and the field goes on: "Say ""hi""" gives
                    // Say "hi".
                    if (i + 1 < n && reply[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i; // the closing quote
                    break;
                }
                field += reply[i];
            }
        } else {
            while (i < n && reply[i] != ',' && static_cast<unsigned char>(reply[i]) > 32) field += reply[i++];
        }
        // A bare field is empty only at a comma, which is stepped over below, so the loop always
        // advances.
        fields.push_back(std::move(field));
        skipSpace();
        if (i < n && reply[i] == ',') {
            ++i;
            skipSpace();
        }
    }
    return fields;
}

std::optional<PageReply> pageFromReply(std::string_view reply) {
    std::vector<std::string> fields = parseReplyFields(reply);
    if (fields.empty() || fields[0].empty()) return std::nullopt;
    return PageReply{fields[0], fields.size() > 1 ? fields[1] : std::string()};
}

} // namespace ql
