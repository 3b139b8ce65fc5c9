/*
 * Builds the text blocks for copied and cut bookmarks and takes such text apart again into lines
 * and fields. Fields are put in block form before they are joined, one space for each TAB, CR or
 * LF, so a TAB or line break in a finished block is always a boundary. Block form keeps a field's
 * length, which equalInBlockForm relies on.
 */
#include "clipboard_blocks.h"

#include <algorithm>

namespace ql {

std::string_view fieldOf(std::string_view line, int n) {
    std::size_t start = 0;
    // Skips n - 1 TABs: for field 3 of "a\tb\tc\t" start goes from 0 to 2 to 4, and the next TAB,
    // at 5, ends the field "c".
    for (int tab = 1; tab < n; ++tab) {
        std::size_t pos = line.find('\t', start);
        if (pos == std::string_view::npos) return {};
        start = pos + 1;
    }
    std::size_t end = line.find('\t', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string getfield(std::string_view line, int n) { return std::string(fieldOf(line, n)); }

std::vector<std::string_view> splitClipboardLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // CR LF is one line end; without this step the LF would add an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

namespace {
// A character that would split a block's field or line.
bool splitsABlock(char c) { return c == '\t' || c == '\r' || c == '\n'; }
} // namespace

bool changesInBlockForm(std::string_view field) { return std::any_of(field.begin(), field.end(), splitsABlock); }

bool equalInBlockForm(std::string_view field, std::string_view formed) {
    // Only field is mapped, so "a\tb" matches "a b" but not the other way round. The sizes must be
    // compared first, as std::equal takes its length from field alone.
    return field.size() == formed.size() &&
           (field == formed || std::equal(field.begin(), field.end(), formed.begin(),
                                          [](char f, char b) { return (splitsABlock(f) ? ' ' : f) == b; }));
}

std::string blockField(std::string_view field) {
    std::string out(field);
    std::replace_if(out.begin(), out.end(), splitsABlock, ' ');
    return out;
}

Bookmark inBlockForm(const Bookmark& b) {
    return {blockField(b.site), blockField(b.description), blockField(b.userName), blockField(b.password),
            blockField(b.group)};
}

std::optional<Bookmark> changedInBlockForm(const Bookmark& b) {
    for (const std::string* field : {&b.site, &b.description, &b.userName, &b.password, &b.group})
        if (changesInBlockForm(*field)) return inBlockForm(b);
    return std::nullopt;
}

namespace {
std::string block(const char* begin, const char* end, const std::vector<Bookmark>& bookmarks, bool withGroup) {
    std::string out = std::string(begin) + "\r\n";
    for (const Bookmark& original : bookmarks) {
        const Bookmark b = inBlockForm(original);
        // The last field gets a TAB too, so a copied row has four TABs and a cut row five, even
        // when fields are empty.
        out += b.site + '\t' + b.description + '\t' + b.userName + '\t' + b.password + '\t';
        if (withGroup) out += b.group + '\t';
        out += "\r\n";
    }
    return out + end;
}
} // namespace

std::string copyBlock(const std::vector<Bookmark>& bookmarks) {
    return block("QLCOPYBEGIN", "QLCOPYEND", bookmarks, false);
}

std::string cutBlock(const std::vector<Bookmark>& bookmarks) {
    return block("QLCUTBEGIN", "QLCUTEND", bookmarks, true);
}

} // namespace ql
