// An Office Open XML workbook: a zip package of the content types, the package relations, the
// workbook with its relations, a minimal style sheet and one worksheet whose cells hold their text
// inline (t="inlineStr").
#include "concat.h"
#include "list_files.h"
#include "zip_writer.h"
#include <platform/text.h>

namespace ql {

namespace {

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelations = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view kDocumentRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// What a cell holds: Excel counts its characters in UTF-16 units.
constexpr std::size_t kMaxCellUnits = 32767;

// Text as XML character data: valid UTF-8, markup escaped, characters XML 1.0 does not allow left out,
// cut after the last whole character that fits a cell.
void appendXmlText(std::string& out, std::string_view text) {
    // Units count the text as the cell will hold it, before escaping: an ampersand counts once
    // although it is written as five bytes.
    std::size_t units = 0;
    // The loop header has no increment. nextCodePoint moves i past what it reads, so a character
    // dropped by the continue below is still consumed.
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = portable_text::nextCodePoint(text, i);
        // Tab, line feed and carriage return are the only characters below 0x20 that stay. A
        // single forbidden character would make the whole sheet malformed XML, so it is dropped
        // here rather than written.
        const bool allowed = !((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xD800 && c <= 0xDFFF) ||
                               c == 0xFFFE || c == 0xFFFF);
        if (!allowed) continue;
        // A character above U+FFFF takes a surrogate pair. With 32766 units used, such a character
        // would reach 32768 and ends the text, while a one-unit character would still fit.
        units += c > 0xFFFF ? 2 : 1;
        if (units > kMaxCellUnits) break;
        // Quotes stay as they are because the text goes between tags, never into an attribute
        // value.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            portable_text::appendUtf8(out, c);
    }
}

// "A", "B", ... for the five columns.
std::string cellName(std::size_t column, std::size_t row) {
    // The row counts from 1 and the column from 0, so column 2 in row 7 gives "C7". One letter is
    // enough only while the column stays below 26.
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

// Builds the sheet part as one string. The first bookmark lands in row 1, as no heading row is
// written, and an empty list still gives a complete sheet with an empty sheetData.
std::string worksheet(std::span<const Bookmark> rows) {
    std::string out(kXmlHead);
    out += concat({"<worksheet xmlns=\"", kMain, "\">"});
    // The schema wants cols before sheetData. The third entry covers columns C to E at once; a
    // change in the number of cells has to be matched here.
    out += "<cols><col min=\"1\" max=\"1\" width=\"40\" customWidth=\"1\"/><col min=\"2\" max=\"2\" width=\"35\" "
           "customWidth=\"1\"/><col min=\"3\" max=\"5\" width=\"18\" customWidth=\"1\"/></cols><sheetData>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        out += concat({"<row r=\"", std::to_string(r + 1), "\">"});
        auto cells = listCells(rows[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            // An empty cell is left out altogether. The cells after it keep their columns because
            // each one names its own position in r.
            if (cells[c]->empty()) continue;
            // Without xml:space="preserve" a reader may drop the spaces at the start and end of
            // the text.
            out += concat({"<c r=\"", cellName(c, r + 1), "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"});
            appendXmlText(out, *cells[c]);
            out += "</t></is></c>";
        }
        out += "</row>";
    }
    out += "</sheetData></worksheet>";
    return out;
}

} // namespace

// Part names, content types and relations have to agree: a new part needs its own zip entry, a
// relation that leads to it and, unless the plain xml type suits it, an Override.
std::string xlsxListFile(std::span<const Bookmark> rows) {
    ZipWriter zip;
    zip.add(
        "[Content_Types].xml",
        concat({kXmlHead, "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" "
                          "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                          "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                          "<Override PartName=\"/xl/styles.xml\" "
                          "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                          "</Types>"}));
    // Targets are relative to the folder of the part that owns the relations. This one starts at
    // the package root, hence the xl/ prefix that the workbook's own relations do without.
    zip.add("_rels/.rels",
            concat({kXmlHead, "<Relationships xmlns=\"", kRelations, "\"><Relationship Id=\"rId1\" Type=\"",
                    kDocumentRelations, "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"}));
    // The r:id of the sheet must equal the Id of the worksheet relation in
    // xl/_rels/workbook.xml.rels.
    zip.add("xl/workbook.xml",
            concat({kXmlHead, "<workbook xmlns=\"", kMain, "\" xmlns:r=\"", kDocumentRelations,
                    "\"><sheets><sheet name=\"Bookmarks\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"}));
    zip.add(
        "xl/_rels/workbook.xml.rels",
        concat({kXmlHead, "<Relationships xmlns=\"", kRelations, "\"><Relationship Id=\"rId1\" Type=\"",
                kDocumentRelations, "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"",
                kDocumentRelations, "/styles\" Target=\"styles.xml\"/></Relationships>"}));
    // The cells carry no style index and so use entry 0 of cellXfs, Arial 10. Excel reserves the
    // first two fills for none and gray125, so both are present though no cell uses the second.
    // Each count must match the number of its children.
    zip.add(
        "xl/styles.xml",
        concat(
            {kXmlHead, "<styleSheet xmlns=\"", kMain,
             "\"><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
             "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
             "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
             "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
             "</styleSheet>"}));
    zip.add("xl/worksheets/sheet1.xml", worksheet(rows));
    // finish appends the directory collected by the add calls, so it has to come after the last of
    // them.
    return zip.finish();
}

} // namespace ql
