// The search of the full view: which bookmarks a typed text finds. A bookmark is found when every
// word of the text (words are separated by blanks) stands in its address, description, user name or
// group, without regard to case or accents; the password is never searched. Both sides are folded by
// the system's mapping (foldForSearch): a bookmark once, when it is first searched after it was
// loaded or changed, the typed text at each keystroke, so that a keystroke only compares bytes.
#pragma once

#include "bookmark.h"

#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The searched fields of a bookmark, folded, each ended by a separator that no folded word holds,
// so that a word never matches across two fields.
[[nodiscard]] std::string foldedSearchText(const Bookmark& b);

class SearchQuery {
public:
    explicit SearchQuery(std::string_view typed);
    // No word: the text was empty or blank.
    [[nodiscard]] bool empty() const { return words_.empty(); }
    [[nodiscard]] bool matches(std::string_view foldedText) const;

private:
    std::vector<std::string> words_;
};

} // namespace ql
