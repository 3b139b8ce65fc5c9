// Times the export of 10,000 bookmarks: into a Netscape bookmark file (read once, every bookmark
// inserted, written beside and moved over the old one), against reading and writing a file of the
// same size once; and into each list file (HTML, .xls, .xlsx, RTF), written to disk.
//
// Every figure is the median of several runs. The program reports misses of the target but fails
// only on a real error (a step that throws, or an export that leaves bookmarks out).

#include "bench_util.h"
#include <vault/export/list_files.h>
#include <vault/export/netscape_writer.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::bench;

namespace {

int gRuns = 15;
constexpr std::size_t kBookmarks = 10000;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes beside the file and moves the new one over it, as the export replaces a browser's file.
void replaceFile(const fs::path& path, const std::string& bytes) {
    fs::path beside = path;
    beside += ".new";
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + beside.string());
    }
    fs::rename(beside, path);
}

// A bookmark file as a browser writes it: a heading, four of the six groups as folders with 1,000
// bookmarks each, a separator and 500 bookmarks in the root list. Two groups of the export are new.
std::string startFile(const std::vector<Bookmark>& existing) {
    std::string f = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                    "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
    std::size_t next = 0;
    for (std::size_t g = 0; g < 4; ++g) {
        f += "    <DT><H3 ADD_DATE=\"1700000000\" LAST_MODIFIED=\"1700000000\">" + std::string(kGroups[g]) + "</H3>\n";
        f += "    <DL><p>\n";
        for (int i = 0; i < 1000; ++i, ++next)
            f += "        <DT><A HREF=\"" + existing[next].site + "\" ADD_DATE=\"1700000000\">" +
                 existing[next].description + "</A>\n";
        f += "    </DL><p>\n";
    }
    f += "    <HR>\n";
    for (int i = 0; i < 500; ++i, ++next)
        f += "    <DT><A HREF=\"" + existing[next].site + "\" ADD_DATE=\"1700000000\">" + existing[next].description +
             "</A>\n";
    f += "</DL><p>\n";
    return f;
}

void netscapeExport(const fs::path& dir, const std::vector<Bookmark>& bookmarks) {
    const fs::path file = dir / "bookmarks.html";
    const std::string start = startFile(makeContents(4500).bookmarks);
    std::size_t resultSize = 0;
    // The export and the copy of its result take turns, so that both see the same machine.
    std::vector<double> exportTimes, insertTimes, copyTimes;
    for (int run = 0; run < gRuns; ++run) {
        replaceFile(file, start);
        exportTimes.push_back(millisecondsOf([&] {
            std::string text = readFile(file);
            NetscapeExport result;
            insertTimes.push_back(millisecondsOf([&] { result = addnetscapebookmark(text, bookmarks); }));
            if (result.written != bookmarks.size()) fail("bookmarks were left out of the Netscape file");
            replaceFile(file, result.text);
            resultSize = result.text.size();
        }));
        copyTimes.push_back(millisecondsOf([&] { replaceFile(file, readFile(file)); }));
    }
    double exported = median(exportTimes), copy = median(copyTimes);
    line("file: " + count(start.size()) + " bytes, after: " + count(resultSize), "", "");
    line("read and write the file once", ms(copy));
    line("export " + count(bookmarks.size()) + " bookmarks to the file", ms(exported));
    line("  of which inserting them into the text", ms(median(insertTimes)));
    line("export / read and write once", ratio(exported / copy), "<= 2.00 x", exported <= 2 * copy);
    if (readFile(file).size() != resultSize) fail("the file changed while it was copied");
}

void listFiles(const fs::path& dir, const std::vector<Bookmark>& bookmarks) {
    const struct {
        const char* what;
        const char* name;
        ListFileFormat format;
    } formats[] = {
        {"HTML table", "list.htm", ListFileFormat::Html},
        {"Excel 97-2003 workbook", "list.xls", ListFileFormat::Xls},
        {"Office Open XML workbook", "list.xlsx", ListFileFormat::Xlsx},
        {"RTF document", "list.rtf", ListFileFormat::Rtf},
    };
    for (const auto& f : formats) {
        std::size_t size = 0;
        double t = medianOf(gRuns, [&] {
            auto bytes = listFile(bookmarks, f.format);
            if (!bytes) fail("no file for the list");
            replaceFile(dir / f.name, *bytes);
            size = bytes->size();
        });
        line("save " + count(bookmarks.size()) + " rows as " + f.what, ms(t), count(size) + " bytes");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!runsFromArguments(argc, argv, "export_bench", gRuns)) return 2;
    return reportingErrors("export_bench", [] {
        const fs::path dir = fs::temp_directory_path() / "ql_export_bench";
        fs::create_directories(dir);
        // Another slice of the same shape than the bookmarks already in the file.
        std::vector<Bookmark> bookmarks = makeContents(4500 + kBookmarks).bookmarks;
        bookmarks.erase(bookmarks.begin(), bookmarks.begin() + 4500);
        std::printf("Export of %s bookmarks (median of %d runs)\n", count(bookmarks.size()).c_str(), gRuns);
        netscapeExport(dir, bookmarks);
        listFiles(dir, bookmarks);
        fs::remove_all(dir);
        return 0;
    });
}
