/*
 * Draws on a printer through one GDI device context, which the constructor opens and which stays
 * open across pages. Drawing belongs between startPage and endPage, in device pixels; callers
 * scale by unitsPerInch and fit their layout to pageWidth and pageHeight. The font and the pen
 * last set stay owned by the canvas while they are selected into the context, and the context's
 * original ones are remembered for the destructor. Failures to open the printer, to start or end a
 * page or to make a font or pen throw; measuring and drawing do not.
 */
#include "win32_print_canvas.h"

#include "win32_text.h"

#include <winspool.h>

#include <cwchar>
#include <stdexcept>
#include <vector>

namespace ql {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ").");
}

// The printer's settings with the orientation asked for: the chosen ones merged into the printer's
// own DEVMODE, or its defaults.
std::vector<char> devmodeFor(const std::wstring& printer, bool landscape, std::vector<char> chosen) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(printer.c_str()), &handle, nullptr)) return {};
    std::vector<char> buffer;
    // With mode 0 the call only returns the bytes needed: the public DEVMODEW plus the driver's
    // private part, so sizeof(DEVMODEW) would not do.
    const LONG size = DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), nullptr, nullptr, 0);
    if (size > 0) {
        buffer.resize(static_cast<std::size_t>(size));
        auto* dm = reinterpret_cast<DEVMODEW*>(buffer.data());
        if (DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), dm, nullptr, DM_OUT_BUFFER) ==
            IDOK) {
            // Settings made for another printer do not apply to this one.
            auto* in = chosen.size() >= sizeof(DEVMODEW) ? reinterpret_cast<DEVMODEW*>(chosen.data()) : nullptr;
            // The buffer must hold all that its own header claims, since the driver reads that
            // far: a dmSize of 220 with a dmDriverExtra of 1000 needs 1220 bytes.
            if (in && (chosen.size() < std::size_t{in->dmSize} + in->dmDriverExtra ||
                       wcsncmp(in->dmDeviceName, dm->dmDeviceName, CCHDEVICENAME) != 0))
                in = nullptr;
            if (!in) in = dm;
            // The driver heeds only fields flagged in dmFields, so the orientation needs its flag
            // as well as its value.
            in->dmFields |= DM_ORIENTATION;
            in->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
            DocumentPropertiesW(nullptr, handle, const_cast<wchar_t*>(printer.c_str()), dm, in,
                                DM_IN_BUFFER | DM_OUT_BUFFER);
        } else {
            buffer.clear();
        }
    }
    ClosePrinter(handle);
    return buffer;
}

} // namespace

std::string Win32PrintCanvas::defaultPrinter() {
    DWORD size = 0;
    // The first call has no buffer and only reports the length, terminating zero included: a name
    // of 3 characters gives 4, and the resize below brings it back to 3.
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (!GetDefaultPrinterW(name.data(), &size)) return {};
    name.resize(size > 0 ? size - 1 : 0);
    return win32::narrow(name);
}

Win32PrintCanvas::Win32PrintCanvas(const PrinterChoice& printer, std::string documentName)
    : document_(std::move(documentName)) {
    const std::string name = printer.name.empty() ? defaultPrinter() : printer.name;
    if (name.empty()) throw std::runtime_error("No printer is installed.");
    const std::wstring wide = win32::widen(name);
    std::vector<char> devmode = devmodeFor(wide, printer.landscape, printer.settings);
    // Without a DEVMODE the null pointer leaves every setting to the printer's defaults, the
    // orientation included.
    dc_.reset(CreateDCW(L"WINSPOOL", wide.c_str(), nullptr,
                        devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data())));
    if (!dc_) fail("The printer \"" + name + "\" cannot be opened");
}

Win32PrintCanvas::~Win32PrintCanvas() {
    // A page still open here, as when drawing threw, is ended with its document; results are
    // ignored because a destructor must not throw.
    if (inPage_) {
        EndPage(dc_.get());
        EndDoc(dc_.get());
    }
    // The DC goes before the objects selected into it; put the originals back first.
    if (originalFont_) SelectObject(dc_.get(), originalFont_);
    if (originalPen_) SelectObject(dc_.get(), originalPen_);
}

int Win32PrintCanvas::pageWidth() const { return GetDeviceCaps(dc_.get(), HORZRES); }
int Win32PrintCanvas::pageHeight() const { return GetDeviceCaps(dc_.get(), VERTRES); }
int Win32PrintCanvas::unitsPerInch() const { return GetDeviceCaps(dc_.get(), LOGPIXELSY); }

void Win32PrintCanvas::startPage() {
    const std::wstring name = win32::widen(document_);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = name.c_str();
    if (StartDocW(dc_.get(), &info) <= 0) fail("The printer did not start the document");
    if (StartPage(dc_.get()) <= 0) {
        AbortDoc(dc_.get());
        fail("The printer did not start a page");
    }
    inPage_ = true;
}

void Win32PrintCanvas::endPage() {
    // Cleared before anything can throw, so that the destructor does not end the same page again.
    // Both calls below run before either result is judged, so the document is closed even if the
    // page failed.
    inPage_ = false;
    const bool pageEnded = EndPage(dc_.get()) > 0;
    const bool documentEnded = EndDoc(dc_.get()) > 0;
    if (!pageEnded || !documentEnded) fail("The printer did not take the page");
}

void Win32PrintCanvas::setFont(std::string_view name, int pointSize, bool bold) {
    LOGFONTW lf{};
    // Points are 1/72 inch: 12 points at 600 dots per inch give -100. The minus sign asks for the
    // character height rather than the cell height with its leading.
    lf.lfHeight = -MulDiv(pointSize, GetDeviceCaps(dc_.get(), LOGPIXELSY), 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = win32::widen(name);
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    win32::GdiOwner font(CreateFontIndirectW(&lf));
    if (!font) fail("The print font cannot be made");
    HGDIOBJ old = SelectObject(dc_.get(), font.get());
    if (!originalFont_) originalFont_ = old;
    // The assignment deletes the previous font, which works only because the new one is already
    // selected in its place; setPenWidth keeps the same order.
    font_ = std::move(font);
}

void Win32PrintCanvas::setPenWidth(int width) {
    win32::GdiOwner pen(CreatePen(PS_SOLID, width, RGB(0, 0, 0)));
    if (!pen) fail("The print pen cannot be made");
    HGDIOBJ old = SelectObject(dc_.get(), pen.get());
    if (!originalPen_) originalPen_ = old;
    pen_ = std::move(pen);
}

TextExtent Win32PrintCanvas::textExtent(std::string_view text) {
    const std::wstring w = win32::widen(text);
    SIZE size{};
    if (!GetTextExtentPoint32W(dc_.get(), w.c_str(), static_cast<int>(w.size()), &size)) return {};
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void Win32PrintCanvas::textOut(int x, int y, std::string_view text) {
    const std::wstring w = win32::widen(text);
    // Transparent mode keeps a text's background box from painting over lines already drawn.
    SetBkMode(dc_.get(), TRANSPARENT);
    TextOutW(dc_.get(), x, y, w.c_str(), static_cast<int>(w.size()));
}

void Win32PrintCanvas::line(int x1, int y1, int x2, int y2) {
    MoveToEx(dc_.get(), x1, y1, nullptr);
    LineTo(dc_.get(), x2, y2);
}

} // namespace ql
