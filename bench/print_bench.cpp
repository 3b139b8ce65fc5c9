// Times the printed list of 10,000 bookmarks: the page layout drawing every page on a canvas that only
// counts its calls (the layout's own cost), and on Windows the same pages through the real printer
// canvas on the default printer, landscape, at the default print font (Arial, 8 points). Each page is
// a print document of its own, as the vault prints it; the time runs until the last page is spooled.
// With --pdf-folder FOLDER (under Wine the CUPS PDF queue's output, e.g. Z:\root\PDF) it then waits
// until a PDF of every page is in that folder and reports the time until the last one is complete.
//
// The program fails only on a real error (no printer, a page the printer refused, PDFs missing).

#include "bench_util.h"
#include <vault/export/print_layout.h>

#ifdef _WIN32
#include <filesystem>
#include <platform/win32/win32_print_canvas.h>
#include <thread>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace ql;
using namespace ql::bench;

namespace {

constexpr std::size_t kRows = 10000;
constexpr const char* kDocument = "Quillory print bench";

// A canvas of a landscape Letter page at 600 units per inch that draws nothing; it counts the calls and
// measures text at a fixed advance, as a printer font of 8 points would.
class CountingCanvas final : public PrintCanvas {
public:
    int pageWidth() const override { return 6600 - 200; }
    int pageHeight() const override { return 5100 - 200; }
    int unitsPerInch() const override { return 600; }
    void startPage() override { ++pages; }
    void endPage() override {}
    void setFont(std::string_view, int pointSize, bool) override { points_ = pointSize; }
    void setPenWidth(int) override {}
    TextExtent textExtent(std::string_view text) override {
        return {static_cast<int>(text.size()) * points_ * 4, points_ * 600 * 115 / 7200};
    }
    void textOut(int, int, std::string_view text) override {
        ++texts;
        bytes += text.size();
    }
    void line(int, int, int, int) override { ++lines; }

    int pages = 0;
    std::size_t texts = 0, lines = 0, bytes = 0;

private:
    int points_ = 8;
};

void layoutOnly(const std::vector<Bookmark>& rows, int runs) {
    CountingCanvas probe;
    const auto layout = layoutPages(probe, PrintFont{});
    if (!layout) fail("no row fits on the counting canvas");
    const int pages = pageCount(rows.size(), layout->rowsPerPage);
    std::size_t texts = 0;
    const double t = medianOf(runs, [&] {
        CountingCanvas canvas;
        printpages(canvas, *layout, rows, 1, pages);
        if (canvas.pages != pages)
            fail("the layout drew " + std::to_string(canvas.pages) + " pages, not " + std::to_string(pages));
        texts = canvas.texts;
    });
    line("layout of " + count(rows.size()) + " rows, " + std::to_string(pages) + " pages of " +
             std::to_string(layout->rowsPerPage),
         ms(t), count(texts) + " texts");
}

#ifdef _WIN32
namespace fs = std::filesystem;

// The PDFs of this program's documents in the folder, complete or not.
std::vector<fs::path> benchPdfs(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Quillory_print_bench", 0) == 0 && entry.path().extension() == ".pdf")
            found.push_back(entry.path());
    }
    return found;
}

// A PDF is complete once it ends with its "%%EOF" line.
bool complete(const fs::path& pdf) {
    FILE* f = _wfopen(pdf.c_str(), L"rb");
    if (!f) return false;
    char tail[64] = {};
    std::size_t n = 0;
    if (std::fseek(f, -static_cast<long>(sizeof tail), SEEK_END) == 0) n = std::fread(tail, 1, sizeof tail, f);
    std::fclose(f);
    return std::string(tail, n).find("%%EOF") != std::string::npos;
}

void onThePrinter(const std::vector<Bookmark>& rows, const char* pdfFolder) {
    const std::string printer = Win32PrintCanvas::defaultPrinter();
    if (printer.empty()) fail("no default printer (scripts/printer.sh sets up the CUPS PDF queue)");
    std::size_t before = 0;
    if (pdfFolder) {
        for (const auto& p : benchPdfs(pdfFolder)) fs::remove(p);
        before = benchPdfs(pdfFolder).size();
    }
    const auto start = Clock::now();
    std::optional<PageLayout> layout;
    std::unique_ptr<Win32PrintCanvas> canvas;
    const double opened = millisecondsOf([&] {
        canvas = std::make_unique<Win32PrintCanvas>(PrinterChoice{printer, true, {}}, kDocument);
        layout = layoutPages(*canvas, PrintFont{});
    });
    if (!layout) fail("not one row fits on the printer's page");
    const int pages = pageCount(rows.size(), layout->rowsPerPage);
    const double printed = millisecondsOf([&] { printpages(*canvas, *layout, rows, 1, pages); });
    canvas.reset();
    const double spooled = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("  printer \"%s\": page %d x %d units at %d per inch, line %d, %d rows a page\n", printer.c_str(),
                layout->width, layout->height, layout->unitsPerInch, layout->lineHeight, layout->rowsPerPage);
    line("open the printer and lay out the pages", ms(opened));
    line("print " + count(rows.size()) + " rows: " + std::to_string(pages) + " documents spooled", ms(printed),
         ms(printed / pages) + "/page");
    line("  from the start until the last is spooled", ms(spooled));
    if (!pdfFolder) return;
    // The queue turns each document into a PDF on its own time; wait for all of them (15 minutes at most).
    for (;;) {
        const auto pdfs = benchPdfs(pdfFolder);
        std::size_t done = 0;
        for (const auto& p : pdfs) done += complete(p);
        if (done >= before + static_cast<std::size_t>(pages)) break;
        if (Clock::now() - start > std::chrono::minutes(15))
            fail(std::to_string(done - before) + " of " + std::to_string(pages) + " PDFs after 15 minutes");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double all = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    line("  from the start until every page is a PDF", ms(all), ms(all / pages) + "/page");
    for (const auto& p : benchPdfs(pdfFolder)) fs::remove(p);
}
#endif

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    const char* pdfFolder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--pdf-folder") == 0 && i + 1 < argc) {
            pdfFolder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: print_bench [--runs N] [--pdf-folder FOLDER]\n");
            return 2;
        }
    }
    return reportingErrors("print_bench", [&] {
        const std::vector<Bookmark> rows = makeContents(kRows).bookmarks;
        std::printf("Print of %s rows (layout: median of %d runs; printer: one run)\n", count(rows.size()).c_str(),
                    runs);
        layoutOnly(rows, runs);
#ifdef _WIN32
        onThePrinter(rows, pdfFolder);
#else
        (void)pdfFolder;
#endif
        return 0;
    });
}
