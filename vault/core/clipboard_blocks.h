// The clipboard's text blocks for copying and cutting bookmarks.
//
//   QLCOPYBEGIN CR LF                         QLCUTBEGIN CR LF
//   site TAB description TAB user TAB         site TAB description TAB user TAB password TAB
//     password TAB CR LF        (per row)       group TAB CR LF                    (per row)
//   QLCOPYEND                 (no line end)   QLCUTEND                  (no line end)
#pragma once

#include "bookmark.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// The n-th field (from 1) of a line: the text after the (n-1)-th TAB up to the n-th. Fewer than
// n-1 TABs give empty text; a last field without a TAB after it runs to the end of the line.
std::string getfield(std::string_view line, int n);
// The same field as a view into line.
std::string_view fieldOf(std::string_view line, int n);

// Lines end at CR LF, a lone CR or a lone LF; a line end at the very end makes no empty line. The
// lines are views into text.
std::vector<std::string_view> splitClipboardLines(std::string_view text);

// A field as a block carries it: TAB, CR and LF, which would split the field or the line, become
// spaces. A cut's paste finds its source bookmarks by their fields in this form.
std::string blockField(std::string_view field);
// Whether the field holds a TAB, CR or LF, which its block form turns to spaces.
bool changesInBlockForm(std::string_view field);
// Whether blockField(field) is formed, without making it.
bool equalInBlockForm(std::string_view field, std::string_view formed);
Bookmark inBlockForm(const Bookmark& b);
// inBlockForm(b) when that differs from b, else nullopt (no copy).
std::optional<Bookmark> changedInBlockForm(const Bookmark& b);

// The blocks hold the bookmarks in the order given.
std::string copyBlock(const std::vector<Bookmark>& bookmarks);
std::string cutBlock(const std::vector<Bookmark>& bookmarks);

} // namespace ql
