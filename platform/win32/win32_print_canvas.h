// The printed list's canvas on a printer: each page is a print document of its own (StartDoc,
// StartPage, EndPage, EndDoc), drawn in the printer's own units.
#pragma once

#include "win32_owners.h"

#include <platform/canvas.h>

#include <string>
#include <vector>

namespace ql {

// The printer that the print dialog chose, or the default one.
struct PrinterChoice {
    std::string name; // empty: the system's default printer
    bool landscape = true;
    // The printer's settings chosen in the printer dialogs (a DEVMODEW with its driver's part); empty:
    // the printer's defaults. The orientation above overrides the one they hold.
    std::vector<char> settings;
};

class Win32PrintCanvas final : public PrintCanvas {
public:
    // Opens a device context on the printer; throws when there is none or it cannot be opened.
    Win32PrintCanvas(const PrinterChoice& printer, std::string documentName);
    ~Win32PrintCanvas() override;
    Win32PrintCanvas(const Win32PrintCanvas&) = delete;
    Win32PrintCanvas& operator=(const Win32PrintCanvas&) = delete;

    [[nodiscard]] int pageWidth() const override;
    [[nodiscard]] int pageHeight() const override;
    [[nodiscard]] int unitsPerInch() const override;
    void startPage() override;
    void endPage() override;
    void setFont(std::string_view name, int pointSize, bool bold) override;
    void setPenWidth(int width) override;
    [[nodiscard]] TextExtent textExtent(std::string_view text) override;
    void textOut(int x, int y, std::string_view text) override;
    void line(int x1, int y1, int x2, int y2) override;

    // The name of the system's default printer; empty when there is none.
    [[nodiscard]] static std::string defaultPrinter();

private:
    std::string document_;
    win32::DcOwner dc_;
    win32::GdiOwner font_, pen_;
    HGDIOBJ originalFont_ = nullptr, originalPen_ = nullptr;
    bool inPage_ = false;
};

} // namespace ql
