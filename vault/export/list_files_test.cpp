// The files' structure is checked here; tests/export_check reads them back with other programs.
#include "list_files.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ql {
namespace {

// Tests the list file writers on small bookmark lists: the format picked from a file name, the
// HTML output as one exact text, and chosen pieces of the RTF, XLS and XLSX output. For the length
// limit of XLSX cells the tests go deeper: the worksheet is found in the archive by its local
// header, inflated with zlib, and the wanted cell's text is taken from its XML and unescaped. The
// archive's numbers are little-endian, so they are put together from the highest byte down; at()
// throws if a header runs past the end.
std::uint32_t le(const std::string& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b.at(at + static_cast<std::size_t>(i)));
    return v;
}

// A deflated part of a zip archive, found by its local header.
std::string zipPart(const std::string& zip, const std::string& name) {
    // A local header has 30 fixed bytes, with the packed size at 18, the full size at 22, the name
    // length at 26 and the extra length at 28; the name, the extra field and then the data follow.
    // The sizes must stand in this header: an archive that leaves them to a descriptor after the
    // data would give zeros here.
    for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
        const std::size_t nameLength = le(zip, at + 26, 2), extra = le(zip, at + 28, 2);
        // Compares the whole stored name, so a part whose name merely begins like the wanted one
        // does not match.
        if (zip.compare(at + 30, nameLength, name) != 0) continue;
        const std::size_t packed = le(zip, at + 18, 4), size = le(zip, at + 22, 4);
        std::string data = zip.substr(at + 30 + nameLength + extra, packed), out(size, '\0');
        z_stream z{};
        // Negative window bits mean raw deflate: zip entries carry no zlib header or checksum, and
        // a positive value would make inflate reject the data.
        EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
        z.next_in = reinterpret_cast<Bytef*>(data.data());
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        // Input and output are given whole, so one call must reach the end of the stream; a stream
        // cut short or longer than the stated size gives another result.
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
        inflateEnd(&z);
        return out;
    }
    // ADD_FAILURE does not stop the test; the empty text returned then makes the cell lookup
    // answer "(no cell B1)".
    ADD_FAILURE() << "no part " << name;
    return {};
}

// The text of a worksheet's cell, its character references read back.
std::string xlsxCellText(const std::string& sheet, const std::string& cell) {
    // The cell is found by its literal opening markup, so a change in the writer's attribute order
    // or an added attribute makes the cell count as missing.
    const std::string open = "<c r=\"" + cell + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    const std::size_t from = sheet.find(open);
    if (from == std::string::npos) return "(no cell " + cell + ")";
    const std::size_t begin = from + open.size(), end = sheet.find("</t>", begin);
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        if (sheet[i] != '&') {
            text += sheet[i];
            continue;
        }
        const std::size_t semicolon = sheet.find(';', i);
        const std::string entity = sheet.substr(i, semicolon + 1 - i);
        // A reference other than these three is kept in parentheses, so it shows up in the failed
        // comparison instead of passing as text.
        text += entity == "&amp;" ? "&" : entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : "(" + entity + ")";
        // Leaves i on the semicolon, and the loop's own step moves past it.
        i = semicolon;
    }
    return text;
}

TEST(ListFiles, FormatFromTheFileName) {
    // From the second to the sixth row the fallback differs from the expected format, so the
    // answer must come from the extension, in either case of letters. The bare name "xls" has no
    // dot and so gets the fallback.
    const struct {
        const char* path;
        ListFileFormat fallback, format;
    } cases[] = {
        {"C:\\a\\list.htm", ListFileFormat::Html, ListFileFormat::Html},
        {"list.HTML", ListFileFormat::Xls, ListFileFormat::Html},
        {"list.xls", ListFileFormat::Html, ListFileFormat::Xls},
        {"list.XLSX", ListFileFormat::Xls, ListFileFormat::Xlsx},
        {"list.doc", ListFileFormat::Html, ListFileFormat::Rtf},
        {"list.Rtf", ListFileFormat::Xls, ListFileFormat::Rtf},
        {"list.txt", ListFileFormat::Xls, ListFileFormat::Xls},
        {"list.docx", ListFileFormat::Rtf, ListFileFormat::Rtf},
        {"xls", ListFileFormat::Html, ListFileFormat::Html},
    };
    for (const auto& c : cases) EXPECT_EQ(listFileFormatFor(c.path, c.fallback), c.format) << c.path;
}

TEST(ListFiles, HtmlTableEscapedWithCaptionsAndEmptyCells) {
    const std::vector<Bookmark> rows{{"http://x/?a=1&b=2", "<script>\"x\"</script>", "", "p\xC3\xA4ss", "Work"}};
    // Compares the whole file, so a change to the layout or the line ends has to be made here too.
    // The two bytes of the umlaut stay as they are, which fits the charset declared in the head.
    EXPECT_EQ(htmlListFile(rows),
              "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
              "<title>Bookmarks</title>\r\n</head>\r\n<body>\r\n"
              "<table border=\"1\" cellspacing=\"0\" width=\"100%\">\r\n"
              "<tr><td nowrap><b>Web Site</b></td><td nowrap><b>Description</b></td><td nowrap><b>User Name</b></td>"
              "<td nowrap><b>Password</b></td><td nowrap><b>Group</b></td></tr>\r\n"
              "<tr><td nowrap>http://x/?a=1&amp;b=2</td><td nowrap>&lt;script&gt;&quot;x&quot;&lt;/script&gt;</td>"
              "<td nowrap><br></td><td nowrap>p\xC3\xA4ss</td><td nowrap>Work</td></tr>\r\n"
              "</table>\r\n<p>\r\n</body>\r\n</html>\r\n");
}

TEST(ListFiles, AnEmptyListWritesNoHtmlFileButEveryOtherFile) {
    // The empty optional tells "no file to write" apart from a file without rows; the loop below
    // asks for a value, not for its contents.
    EXPECT_EQ(listFile({}, ListFileFormat::Html), std::nullopt);
    for (ListFileFormat f : {ListFileFormat::Xls, ListFileFormat::Xlsx, ListFileFormat::Rtf})
        EXPECT_TRUE(listFile({}, f).has_value());
}

TEST(ListFiles, RtfTextEscapedAndInUnicode) {
    const std::vector<Bookmark> rows{{"a\\b{c}", "Caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80", "t\tab", "", "g"}};
    std::string rtf = rtfListFile(rows);
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi")) << rtf;
    EXPECT_NE(rtf.find("\\intbl a\\\\b\\{c\\}\\cell"), std::string::npos) << rtf;
    // 0xE9; 0x65E5 as a signed number; U+1F600 as the surrogates D83D DE00.
    EXPECT_NE(rtf.find("\\intbl Caf\\u233? \\u26085? \\u-10179?\\u-8704?\\cell"), std::string::npos) << rtf;
    // The blank after \tab ends the control word and is not part of the text, which is "t", a tab
    // and "ab".
    EXPECT_NE(rtf.find("\\intbl t\\tab ab\\cell"), std::string::npos) << rtf;
    // The empty password still gets its cell, or the group would slide into the password's column.
    EXPECT_NE(rtf.find("\\intbl \\cell"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find_first_of("\x80\xFF"), std::string::npos) << "RTF is 7-bit";
    EXPECT_TRUE(rtf.ends_with("\\pard\\par\r\n}\r\n")) << rtf;
}

TEST(ListFiles, XlsWorkbookIsACompoundFileAndRefusesTooManyRows) {
    // One short row still gives the full 4096 bytes of stream, the size from which a compound file
    // keeps a stream in ordinary sectors. The total is 5632 bytes, or 11 sectors of 512.
    std::string xls = xlsListFile(std::vector<Bookmark>{{"a", "b", "c", "d", "e"}});
    EXPECT_TRUE(xls.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    // A header, at least 4096 bytes of stream, a directory sector and a FAT sector.
    EXPECT_EQ(xls.size(), 512u + 4096u + 512u + 512u);
    // An XLS sheet holds 65536 rows. The list starts one above that and then loses one, so the two
    // checks pin the limit from both sides.
    std::vector<Bookmark> tooMany(65537);
    EXPECT_THROW((void)xlsListFile(tooMany), ListFileError);
    tooMany.pop_back();
    EXPECT_NO_THROW((void)xlsListFile(tooMany));
}

TEST(ListFiles, XlsxWorkbookIsAZipOfTheParts) {
    std::string xlsx = xlsxListFile(std::vector<Bookmark>{{"a", "b", "c", "d", "e"}});
    EXPECT_TRUE(xlsx.starts_with("PK\x03\x04"));
    // Zip stores names uncompressed in its headers, so a plain search finds them without inflating
    // the parts.
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_NE(xlsx.find(part), std::string::npos) << part;
    // The signature of the end of central directory record, without which readers do not accept
    // the archive.
    EXPECT_NE(xlsx.find("PK\x05\x06"), std::string::npos);
}

TEST(ListFiles, XlsxCellsAreCutToWhatExcelHoldsOnAWholeCharacter) {
    const std::size_t kMax = 32767;                               // UTF-16 units, as Excel counts a cell's characters
    const std::string e = "\xC3\xA9", smile = "\xF0\x9F\x98\x80"; // 1 unit, 2 units
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    // The pair that does not fit: 32766 units are used and the smile needs 2, so it is dropped
    // whole, and the "y" after it is dropped too although one unit is left. With 32765 units used,
    // the pair fills the cell to exactly 32767. An ampersand takes five bytes in the XML but
    // counts as one unit, and the \x01 characters, which XML 1.0 cannot hold, are left out before
    // counting.
    const struct {
        const char* what;
        std::string text, cell;
    } cases[] = {
        {"longer", std::string(40000, 'x'), std::string(kMax, 'x')},
        {"exactly full", std::string(kMax, 'x'), std::string(kMax, 'x')},
        {"two-byte characters", times(e, 40000), times(e, kMax)},
        {"a surrogate pair that would not fit", std::string(kMax - 1, 'x') + smile + "y", std::string(kMax - 1, 'x')},
        {"a surrogate pair that fits", std::string(kMax - 2, 'x') + smile + "y", std::string(kMax - 2, 'x') + smile},
        {"escaped characters count once", std::string(40000, '&'), std::string(kMax, '&')},
        {"left-out characters do not count", std::string(10, '\x01') + std::string(kMax, 'x') + "y",
         std::string(kMax, 'x')},
    };
    for (const auto& c : cases) {
        // The long text is the description, the second column, and the first bookmark stands in
        // row 1, hence B1.
        const std::string sheet =
            zipPart(xlsxListFile(std::vector<Bookmark>{{"a", c.text, "u", "p", "g"}}), "xl/worksheets/sheet1.xml");
        EXPECT_EQ(xlsxCellText(sheet, "B1"), c.cell) << c.what;
        // The next cell must still read back, which shows that the cut left the markup after it
        // whole.
        EXPECT_EQ(xlsxCellText(sheet, "C1"), "u") << c.what;
    }
}

} // namespace
} // namespace ql
