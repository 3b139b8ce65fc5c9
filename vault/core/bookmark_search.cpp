/*
 * Folds a bookmark's searched fields into one text and tests a typed query against it by plain
 * byte search. The query's words are folded once, in the constructor, by the same foldForSearch as
 * the fields, so matches() needs a text made by foldedSearchText.
 */
#include "bookmark_search.h"

#include <platform/text.h>

namespace ql {
namespace {

constexpr char kFieldEnd = '\n';

// Blanks part the words; control characters (a line break pasted into the box, the field separator)
// count as blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7F'; }

} // namespace

std::string foldedSearchText(const Bookmark& b) {
    std::string text;
    // The 4 counts the separators; folding may change a field's length, so this is only an
    // estimate.
    text.reserve(b.site.size() + b.description.size() + b.userName.size() + b.group.size() + 4);
    for (const std::string* field : {&b.site, &b.description, &b.userName, &b.group}) {
        text += foldForSearch(*field);
        text += kFieldEnd;
    }
    return text;
}

SearchQuery::SearchQuery(std::string_view typed) {
    std::size_t i = 0;
    while (i < typed.size()) {
        while (i < typed.size() && isBlank(typed[i])) ++i;
        std::size_t end = i;
        while (end < typed.size() && !isBlank(typed[end])) ++end;
        if (end > i) words_.push_back(foldForSearch(typed.substr(i, end - i)));
        i = end;
    }
}

bool SearchQuery::matches(std::string_view foldedText) const {
    // A query without words matches every text; empty() tells that case apart.
    for (const std::string& word : words_)
        if (foldedText.find(word) == std::string_view::npos) return false;
    return true;
}

} // namespace ql
