// The printer canvas against the system's default printer (under Wine the test command's CUPS PDF
// queue): two pages in landscape, each a document of its own, with text measured and drawn.
#include <platform/win32/win32_print_canvas.h>
#include <platform/win32/win32_text.h>

#include <winspool.h>

#include <gtest/gtest.h>

namespace ql {
namespace {

TEST(PrintCanvas, PrintsLandscapePagesOnTheDefaultPrinter) {
    const std::string printer = Win32PrintCanvas::defaultPrinter();
    ASSERT_FALSE(printer.empty()) << "no default printer: the test command sets up CUPS with a PDF queue";
    Win32PrintCanvas canvas({printer, true, {}}, "Quillory print canvas test");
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
    EXPECT_THROW(Win32PrintCanvas({"No Such Printer", true, {}}, "x"), std::runtime_error);
}

// Settings chosen for the printer (its DEVMODE, as the printer dialogs give it) go with it; the
// orientation asked for wins over theirs. Settings of another printer are not taken.
TEST(PrintCanvas, TakesTheSettingsChosenForThePrinter) {
    const std::string printer = Win32PrintCanvas::defaultPrinter();
    ASSERT_FALSE(printer.empty());
    const std::wstring wide = win32::widen(printer);
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<wchar_t*>(wide.c_str()), &handle, nullptr));
    const LONG size = DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(wide.c_str()), nullptr, nullptr, 0);
    ASSERT_GT(size, 0);
    std::vector<char> settings(static_cast<std::size_t>(size));
    auto* dm = reinterpret_cast<DEVMODEW*>(settings.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(wide.c_str()), dm, nullptr, DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(handle);

    auto pageWith = [&](short paper, const wchar_t* device) {
        std::vector<char> chosen = settings;
        auto* d = reinterpret_cast<DEVMODEW*>(chosen.data());
        d->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
        d->dmPaperSize = paper;
        d->dmOrientation = DMORIENT_PORTRAIT;
        if (device) wcsncpy(d->dmDeviceName, device, CCHDEVICENAME);
        Win32PrintCanvas canvas({printer, true, chosen}, "x");
        EXPECT_GT(canvas.pageWidth(), canvas.pageHeight()) << "landscape, as asked";
        return std::pair{canvas.pageWidth(), canvas.pageHeight()};
    };
    const auto a4 = pageWith(DMPAPER_A4, nullptr);
    const auto letter = pageWith(DMPAPER_LETTER, nullptr);
    EXPECT_NE(a4, letter) << "the paper chosen is the paper printed on";
    const short other = dm->dmPaperSize == DMPAPER_A4 ? DMPAPER_LETTER : DMPAPER_A4;
    Win32PrintCanvas defaults({printer, true, {}}, "x");
    EXPECT_EQ(pageWith(other, L"Another Printer"), (std::pair{defaults.pageWidth(), defaults.pageHeight()}))
        << "another printer's settings are not taken";
}

} // namespace
} // namespace ql
