// The files of the visible list: an HTML table, an Excel 97-2003 workbook (BIFF8 in a compound
// file), an Office Open XML workbook, and an RTF document with a five-column table. Every row holds
// the five columns of the list in its order: web site, description, user name, password, group.
// Text is UTF-8 inside the program; each file carries it in its own encoding.
#pragma once

#include <vault/core/bookmark.h>

#include <array>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ql {

inline constexpr std::array<std::string_view, 5> kListColumnCaptions{"Web Site", "Description", "User Name", "Password",
                                                                     "Group"};

enum class ListFileFormat { Html, Xls, Xlsx, Rtf };

// The format a file name asks for by its extension (".htm" and ".html", ".xls", ".xlsx", ".doc" and
// ".rtf", any letter case); any other name gets the format of the command that saves it.
[[nodiscard]] ListFileFormat listFileFormatFor(std::string_view path, ListFileFormat fallback);

// A list that a format cannot hold (an Excel 97-2003 sheet has 65,536 rows).
class ListFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the file; nullopt for the HTML file of an empty list, which is not written.
[[nodiscard]] std::optional<std::string> listFile(std::span<const Bookmark> rows, ListFileFormat format);

// One table with border 1, cell spacing 0 and width 100%: the captions in bold, then the rows;
// cells do not wrap, an empty cell holds <br>. UTF-8, declared; lines end with CR LF.
[[nodiscard]] std::string htmlListFile(std::span<const Bookmark> rows);
// One sheet, a row of the list in each row, no heading row.
[[nodiscard]] std::string xlsListFile(std::span<const Bookmark> rows);
[[nodiscard]] std::string xlsxListFile(std::span<const Bookmark> rows);
// A table of five columns with a row of the list in each row, no heading row.
[[nodiscard]] std::string rtfListFile(std::span<const Bookmark> rows);

// The five texts of a row in the list's column order.
[[nodiscard]] inline std::array<const std::string*, 5> listCells(const Bookmark& b) {
    return {&b.site, &b.description, &b.userName, &b.password, &b.group};
}

} // namespace ql
