// The files' structure is checked here; tests/export_check reads them back with other programs.
#include "list_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace ql {
namespace {

TEST(ListFiles, FormatFromTheFileName) {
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
    EXPECT_NE(rtf.find("\\intbl t\\tab ab\\cell"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\intbl \\cell"), std::string::npos) << rtf;
    EXPECT_EQ(rtf.find_first_of("\x80\xFF"), std::string::npos) << "RTF is 7-bit";
    EXPECT_TRUE(rtf.ends_with("\\pard\\par\r\n}\r\n")) << rtf;
}

TEST(ListFiles, XlsWorkbookIsACompoundFileAndRefusesTooManyRows) {
    std::string xls = xlsListFile(std::vector<Bookmark>{{"a", "b", "c", "d", "e"}});
    EXPECT_TRUE(xls.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    // A header, at least 4096 bytes of stream, a directory sector and a FAT sector.
    EXPECT_EQ(xls.size(), 512u + 4096u + 512u + 512u);
    std::vector<Bookmark> tooMany(65537);
    EXPECT_THROW((void)xlsListFile(tooMany), ListFileError);
    tooMany.pop_back();
    EXPECT_NO_THROW((void)xlsListFile(tooMany));
}

TEST(ListFiles, XlsxWorkbookIsAZipOfTheParts) {
    std::string xlsx = xlsxListFile(std::vector<Bookmark>{{"a", "b", "c", "d", "e"}});
    EXPECT_TRUE(xlsx.starts_with("PK\x03\x04"));
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_NE(xlsx.find(part), std::string::npos) << part;
    EXPECT_NE(xlsx.find("PK\x05\x06"), std::string::npos);
}

} // namespace
} // namespace ql
