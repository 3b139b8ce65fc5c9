// The printer of the printed list and its three dialogs: printer setup, the printer's fonts and the
// print dialog's page range. The Win32 backend keeps the printer chosen for the run; tests script it.
#pragma once

#include "widgets.h"

#include <platform/canvas.h>

#include <memory>
#include <optional>
#include <string>

namespace ql::ui {

struct PrintFontChoice {
    std::string face;
    int pointSize = 8;
    friend bool operator==(const PrintFontChoice&, const PrintFontChoice&) = default;
};

// The pages chosen in the print dialog, counted from 1. printerChanged: another printer was chosen
// there, so pages measured on the old one must be measured again.
struct PageChoice {
    int from = 1, to = 0;
    bool printerChanged = false;
};

class Printer {
public:
    virtual ~Printer() = default;
    // The printer setup dialog; its choice holds for the following prints. False on Cancel.
    virtual bool setup() = 0;
    // The font dialog over the printer's fonts, preset to `preset`; nullopt on Cancel.
    virtual std::optional<PrintFontChoice> chooseFont(const PrintFontChoice& preset) = 0;
    // The print dialog: page numbers from firstPage to lastPage, no selection. All pages gives the whole
    // range. nullopt on Cancel.
    virtual std::optional<PageChoice> choosePages(int firstPage, int lastPage) = 0;
    // A canvas on the printer chosen, in landscape or portrait; throws when it cannot be had.
    virtual std::unique_ptr<PrintCanvas> open(bool landscape, const std::string& documentName) = 0;
};

} // namespace ql::ui
