// The printer of the program's run: the printer setup, font and print dialogs (comdlg32) share the
// printer chosen last, and the canvases print on it.
#pragma once

#include "win32_dialogs.h"

#include <widgets/printer.h>

#include <windows.h>

#include <commdlg.h>

namespace ql::ui {

class Win32Printer final : public Printer {
public:
    explicit Win32Printer(Win32Dialogs& dialogs) : dialogs_(dialogs) {}
    ~Win32Printer() override;
    Win32Printer(const Win32Printer&) = delete;
    Win32Printer& operator=(const Win32Printer&) = delete;

    bool setup() override;
    std::optional<PrintFontChoice> chooseFont(const PrintFontChoice& preset) override;
    std::optional<PageChoice> choosePages(int firstPage, int lastPage) override;
    std::unique_ptr<PrintCanvas> open(bool landscape, const std::string& documentName) override;

private:
    // Runs PrintDlgW over the printer kept here; true on OK, when the kept printer is the one chosen.
    bool printDialog(PRINTDLGW& pd);
    // The name of the printer kept here; empty for the system's default printer.
    [[nodiscard]] std::string printerName() const;

    Win32Dialogs& dialogs_;
    // The dialogs' DEVMODE and DEVNAMES of the printer chosen last (GlobalAlloc'd, ours to free).
    HGLOBAL devMode_ = nullptr, devNames_ = nullptr;
};

} // namespace ql::ui
