#include "win32_printer.h"

#include "win32_error.h"

#include <platform/win32/win32_owners.h>
#include <platform/win32/win32_print_canvas.h>
#include <platform/win32/win32_text.h>

#include <cwchar>

namespace ql::ui {

Win32Printer::~Win32Printer() {
    if (devMode_) GlobalFree(devMode_);
    if (devNames_) GlobalFree(devNames_);
}

std::string Win32Printer::printerName() const {
    if (!devNames_) return {};
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames_));
    if (!names) return {};
    const std::string name = win32::narrow(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset);
    GlobalUnlock(devNames_);
    return name;
}

bool Win32Printer::printDialog(PRINTDLGW& pd) {
    pd.lStructSize = sizeof pd;
    pd.hDevMode = devMode_;
    pd.hDevNames = devNames_;
    const BOOL ok = dialogs_.runModal([&](HWND owner) {
        pd.hwndOwner = owner;
        return PrintDlgW(&pd);
    });
    // The dialog may hand back new handles in place of the ones it was given, on OK and on Cancel.
    devMode_ = pd.hDevMode;
    devNames_ = pd.hDevNames;
    if (ok) return true;
    // Cancelled, or a failure of the dialog itself (no printer installed among them).
    if (const DWORD error = CommDlgExtendedError()) throw Win32Error("The printer dialog cannot be shown", error);
    return false;
}

bool Win32Printer::setup() {
    PRINTDLGW pd{};
    pd.Flags = PD_PRINTSETUP;
    return printDialog(pd);
}

std::optional<PageChoice> Win32Printer::choosePages(int firstPage, int lastPage) {
    const std::string before = printerName();
    PRINTDLGW pd{};
    pd.Flags = PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE;
    if (lastPage >= firstPage) {
        pd.nMinPage = pd.nFromPage = static_cast<WORD>(firstPage);
        pd.nMaxPage = pd.nToPage = static_cast<WORD>(lastPage);
    } else {
        pd.Flags |= PD_NOPAGENUMS; // a list without pages: the dialog refuses a range of 1 to 0
    }
    if (!printDialog(pd)) return std::nullopt;
    PageChoice choice{firstPage, lastPage, printerName() != before};
    if (pd.Flags & PD_PAGENUMS) {
        choice.from = pd.nFromPage;
        choice.to = pd.nToPage;
    }
    return choice;
}

std::optional<PrintFontChoice> Win32Printer::chooseFont(const PrintFontChoice& preset) {
    std::string name = printerName();
    if (name.empty()) name = Win32PrintCanvas::defaultPrinter();
    // The printer's fonts need an information context on it; without a printer the screen's fonts serve.
    win32::DcOwner printer(name.empty() ? nullptr
                                        : CreateICW(L"WINSPOOL", win32::widen(name).c_str(), nullptr, nullptr));
    LOGFONTW font{};
    // The dialog reads the preset's height in the screen's units, also over a printer's fonts; a height
    // in the printer's units opened it at several times the size in use.
    int pixelsPerInch = 96;
    if (HDC screen = GetDC(nullptr)) {
        pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    font.lfHeight = -MulDiv(preset.pointSize, pixelsPerInch, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = win32::widen(preset.face);
    wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.lpLogFont = &font;
    cf.hDC = printer.get();
    cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_NOVERTFONTS | (printer ? CF_PRINTERFONTS : CF_SCREENFONTS);
    const BOOL ok = dialogs_.runModal([&](HWND owner) {
        cf.hwndOwner = owner;
        return ChooseFontW(&cf);
    });
    if (!ok) {
        if (const DWORD error = CommDlgExtendedError()) throw Win32Error("The font dialog cannot be shown", error);
        return std::nullopt;
    }
    return PrintFontChoice{win32::narrow(font.lfFaceName), cf.iPointSize > 0 ? cf.iPointSize / 10 : preset.pointSize};
}

std::unique_ptr<PrintCanvas> Win32Printer::open(bool landscape, const std::string& documentName) {
    PrinterChoice choice{printerName(), landscape, {}};
    // The settings chosen in the dialogs (paper, resolution, ...) go with the printer.
    if (const auto* dm = devMode_ ? static_cast<const DEVMODEW*>(GlobalLock(devMode_)) : nullptr) {
        const auto* bytes = reinterpret_cast<const char*>(dm);
        choice.settings.assign(bytes, bytes + dm->dmSize + dm->dmDriverExtra);
        GlobalUnlock(devMode_);
    }
    return std::make_unique<Win32PrintCanvas>(choice, documentName);
}

} // namespace ql::ui
