// A browser's answer to the DDE request "WWW_GetWindowInfo": comma-separated fields, the first the
// page's address and the second its title, each either bare or in double quotes:
//   "http://example.com/","Example, the site",""
// A quoted field keeps blanks and commas, and two quotes inside it stand for one; a bare field ends
// at a blank or a comma. Characters 1 to 32 around the fields are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The fields of a reply. A quoted field without its closing quote runs to the end of the text. The reply is
// a NUL-terminated string, so a byte 0 ends it. Bytes of 128 and above are text, not blanks.
[[nodiscard]] std::vector<std::string> parseReplyFields(std::string_view reply);

struct PageReply {
    std::string address, title;
};

// The page of a reply; nullopt when it names no address (no fields, or an empty first one). A reply without
// a title gives an empty one; fields after the title are not used.
[[nodiscard]] std::optional<PageReply> pageFromReply(std::string_view reply);

} // namespace ql
