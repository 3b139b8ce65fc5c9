// A bookmark and its record text.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

struct Bookmark {
    std::string site, description, userName, password, group;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// Zeroes the five fields where they lie and empties them; the vector's own buffer is given back too.
void wipeBookmark(Bookmark& b) noexcept;
void wipeBookmarks(std::vector<Bookmark>& bookmarks) noexcept;

// For hashed lookups of whole bookmarks.
struct BookmarkHash {
    std::size_t operator()(const Bookmark& b) const noexcept;
};

// For test messages: the five fields between brackets.
inline std::ostream& operator<<(std::ostream& os, const Bookmark& b) {
    return os << '[' << b.site << '|' << b.description << '|' << b.userName << '|' << b.password << '|' << b.group
              << ']';
}

// The record text: site "|||" description "&&&" user name "@@@" password "***" group.
// In the current form every field is escaped first ("%" "%25", "|" "%7C", "&" "%26", "@" "%40",
// "*" "%2A"), so no field can hold a separator and every field reads back exactly.
std::string recordText(const Bookmark& b);
// Reads a current-form record; nullopt when it has no "|||" (such a record is skipped).
std::optional<Bookmark> parseRecord(std::string_view text);
// Reads a record of an old store, whose fields were not escaped.
std::optional<Bookmark> parseLegacyRecord(std::string_view text);

std::string escapeField(std::string_view field);
std::string unescapeField(std::string_view field);

} // namespace ql
