// The printed list: the rows on display on the printer in landscape, a page range chosen in the print
// dialog, and the printer setup and printer font dialogs.
#include "frm_main.h"

#include <algorithm>

namespace ql {

ui::PrintFontChoice TfrmMain::printFont() const {
    return printerFontChosen ? printerFont : ui::PrintFontChoice{"Arial", listFontSize};
}

void TfrmMain::setupprinter() {
    printLayout_.reset();
    printCanvas_ = svc_.printer.open(true, "Quillory");
    const ui::PrintFontChoice font = printFont();
    printLayout_ = layoutPages(*printCanvas_, PrintFont{font.face, font.pointSize});
}

// Each page goes to the spooler as a print of its own, a tenth of a second or more: the windows
// keep painting between pages, and Esc stops the print after the page being printed.
int TfrmMain::printpages(int first, int last) {
    const ui::BusyCursor busy(svc_.app);
    std::vector<Bookmark> rows;
    rows.reserve(static_cast<std::size_t>(lvwBookmarks.rowCount()));
    for (int i = 0; i < lvwBookmarks.rowCount(); ++i) rows.push_back(bookmarkOf(lvwBookmarks.row(i)));
    int printed = 0;
    ql::printpages(*printCanvas_, *printLayout_, rows, first, last, [&](int) {
        ++printed;
        return !svc_.app.keepPainting();
    });
    return printed;
}

void TfrmMain::btnPrintClick() {
    // The button stays disabled while the command runs, and comes back whatever ends it.
    struct Done {
        TfrmMain& f;
        ~Done() {
            f.printCanvas_.reset(); // ends a page left open by a failure
            f.printLayout_.reset();
            f.btnPrint.setEnabled(true);
        }
    } done{*this};
    btnPrint.setEnabled(false);
    try {
        setupprinter();
        if (!printLayout_) {
            ui::showError(svc_.dialogs, std::string(kPrintFontTooLarge));
            return;
        }
        const auto rows = static_cast<std::size_t>(lvwBookmarks.rowCount());
        const int pages = pageCount(rows, printLayout_->rowsPerPage);
        const std::optional<ui::PageChoice> choice = svc_.printer.choosePages(1, pages);
        if (!choice) return;
        if (choice->printerChanged) {
            // Measured again on the printer chosen in the dialog, which may hold other page sizes.
            setupprinter();
            if (!printLayout_) {
                ui::showError(svc_.dialogs, std::string(kPrintFontTooLarge));
                return;
            }
        }
        const int last = std::min(choice->to, pageCount(rows, printLayout_->rowsPerPage));
        const int wanted = std::max(last - choice->from + 1, 0);
        const int printed = printpages(choice->from, choice->to);
        // The spooler has the pages now; the printer's own messages take it from here.
        auto pagesText = [](int n) { return n == 1 ? std::string("1 page") : std::to_string(n) + " pages"; };
        if (printed == 0 && lvwBookmarks.rowCount() == 0)
            ui::inform(svc_.dialogs, "There are no bookmarks on display, so nothing was printed.");
        else if (printed < wanted)
            ui::inform(svc_.dialogs, "The print was stopped after " + pagesText(printed) + ".");
        else
            ui::inform(svc_.dialogs, pagesText(printed) + (printed == 1 ? " has" : " have") + " been printed.");
    } catch (const std::exception& e) {
        ui::showError(svc_.dialogs, e.what());
    }
}

void TfrmMain::PrintSetup1Click() { (void)svc_.printer.setup(); }

void TfrmMain::PrinterFont1Click() {
    const std::optional<ui::PrintFontChoice> chosen = svc_.printer.chooseFont(printFont());
    if (!chosen) return;
    printerFont = *chosen;
    printerFontChosen = true;
}

} // namespace ql
