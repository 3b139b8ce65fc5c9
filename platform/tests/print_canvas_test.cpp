// The printer canvas against the system's default printer (under Wine the test command's CUPS PDF
// queue): two pages in landscape, each a document of its own, with text measured and drawn.
#include <platform/win32/win32_print_canvas.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(PrintCanvas, PrintsLandscapePagesOnTheDefaultPrinter) {
    const std::string printer = Win32PrintCanvas::defaultPrinter();
    ASSERT_FALSE(printer.empty()) << "no default printer: the test command sets up CUPS with a PDF queue";
    Win32PrintCanvas canvas({printer, true}, "Quillory print canvas test");
    EXPECT_GT(canvas.pageWidth(), canvas.pageHeight()) << "landscape";
    EXPECT_GT(canvas.unitsPerInch(), 0);
    canvas.setFont("Arial", 12, true);
    const TextExtent wide = canvas.textExtent("Web Site Description");
    const TextExtent narrow = canvas.textExtent("Web");
    EXPECT_GT(wide.width, narrow.width);
    EXPECT_GT(wide.height, 0);
    for (int page = 1; page <= 2; ++page) {
        canvas.startPage();
        canvas.setPenWidth(3);
        canvas.line(0, 0, canvas.pageWidth() - 1, 0);
        canvas.textOut(100, 100, "Page " + std::to_string(page) + " — Grüße");
        canvas.endPage();
    }
    EXPECT_THROW(Win32PrintCanvas({"No Such Printer", true}, "x"), std::runtime_error);
}

} // namespace
} // namespace ql
