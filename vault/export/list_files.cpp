#include "list_files.h"

#include "html_text.h"
#include <platform/text.h>

namespace ql {

namespace {

bool endsWithIgnoringCase(std::string_view path, std::string_view suffix) {
    return path.size() >= suffix.size() && equalIgnoringCase(path.substr(path.size() - suffix.size()), suffix);
}

void appendRtfText(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = portable_text::nextCodePoint(text, i);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            out += ' ';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // \uN takes a signed 16-bit number; characters beyond it as a surrogate pair. "?" is the
            // stand-in for readers without Unicode (\uc1).
            auto unit = [&](std::uint32_t u) { (out += "\\u") += std::to_string(static_cast<std::int16_t>(u)) + '?'; };
            if (c > 0xFFFF) {
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                unit(c);
            }
        }
    }
}

} // namespace

ListFileFormat listFileFormatFor(std::string_view path, ListFileFormat fallback) {
    if (endsWithIgnoringCase(path, ".htm") || endsWithIgnoringCase(path, ".html")) return ListFileFormat::Html;
    if (endsWithIgnoringCase(path, ".xls")) return ListFileFormat::Xls;
    if (endsWithIgnoringCase(path, ".xlsx")) return ListFileFormat::Xlsx;
    if (endsWithIgnoringCase(path, ".doc") || endsWithIgnoringCase(path, ".rtf")) return ListFileFormat::Rtf;
    return fallback;
}

std::optional<std::string> listFile(std::span<const Bookmark> rows, ListFileFormat format) {
    switch (format) {
    case ListFileFormat::Html:
        if (rows.empty()) return std::nullopt;
        return htmlListFile(rows);
    case ListFileFormat::Xls: return xlsListFile(rows);
    case ListFileFormat::Xlsx: return xlsxListFile(rows);
    case ListFileFormat::Rtf: return rtfListFile(rows);
    }
    return std::nullopt;
}

std::string htmlListFile(std::span<const Bookmark> rows) {
    std::string out = "<html>\r\n<head>\r\n"
                      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                      "<title>Bookmarks</title>\r\n</head>\r\n<body>\r\n"
                      "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n<tr>";
    for (std::string_view caption : kListColumnCaptions)
        (out += "<td nowrap><b>") += std::string(caption) + "</b></td>";
    out += "</tr>\r\n";
    for (const Bookmark& b : rows) {
        out += "<tr>";
        for (const std::string* cell : listCells(b)) {
            out += "<td nowrap>";
            if (cell->empty())
                out += "<br>";
            else
                appendHtmlEscaped(out, *cell);
            out += "</td>";
        }
        out += "</tr>\r\n";
    }
    out += "</table>\r\n<p>\r\n</body>\r\n</html>\r\n";
    return out;
}

std::string rtfListFile(std::span<const Bookmark> rows) {
    // Column widths in twips on a 6-inch line: web site, description, user name, password, group.
    constexpr std::array<int, 5> kWidths{2700, 2520, 1440, 1260, 1080};
    std::string rowStart = "\\trowd\\trgaph70\\trleft-70";
    int right = -70;
    for (int width : kWidths) {
        rowStart +=
            "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        (rowStart += "\\cellx") += std::to_string(right += width);
    }
    rowStart += "\r\n";

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                      "\\f0\\fs18\r\n";
    for (const Bookmark& b : rows) {
        out += rowStart;
        for (const std::string* cell : listCells(b)) {
            out += "\\pard\\intbl ";
            appendRtfText(out, *cell);
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
    }
    // A table must be followed by a paragraph.
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

} // namespace ql
