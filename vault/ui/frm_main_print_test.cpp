// The printed list of the main window, driven through the models with a scripted printer and a
// recording canvas.
#include "vault_test_fixture.h"
#include <vault/export/recording_canvas.h>

namespace ql {
namespace {

// Hands the printer's canvas over to one that the test keeps, so that it can be read after the print.
class ForwardingCanvas final : public PrintCanvas {
public:
    // Holds a reference and no copy, so the canvas passed in must outlive the wrapper. The
    // printing code owns the wrapper through a unique_ptr and may destroy it at the end of a
    // print; what was drawn stays in the canvas behind it.
    explicit ForwardingCanvas(PrintCanvas& to) : to_(to) {}
    int pageWidth() const override { return to_.pageWidth(); }
    int pageHeight() const override { return to_.pageHeight(); }
    int unitsPerInch() const override { return to_.unitsPerInch(); }
    void startPage() override { to_.startPage(); }
    void endPage() override { to_.endPage(); }
    void setFont(std::string_view name, int points, bool bold) override { to_.setFont(name, points, bold); }
    void setPenWidth(int width) override { to_.setPenWidth(width); }
    TextExtent textExtent(std::string_view text) override { return to_.textExtent(text); }
    void textOut(int x, int y, std::string_view text) override { to_.textOut(x, y, text); }
    void line(int x1, int y1, int x2, int y2) override { to_.line(x1, y1, x2, y2); }

private:
    PrintCanvas& to_;
};

// A test fills the list with rows(), queues the answer of the page dialog in the scripted printer,
// starts the print by a button or menu item, and then reads the pages back from `canvas`.
class Print : public Vault {
protected:
    void SetUp() override {
        form = loggedInAfterFirstRun("secret1");
        ASSERT_TRUE(form->passwordEntered);
        // Starts from an empty list, so that the page counts come from rows() alone.
        form->MainView.assign({});
        // Each opening of the printer gets a new wrapper around the same canvas. Pages of
        // successive prints therefore add up in `canvas` until a test clears them.
        printer.makeCanvas = [this] { return std::make_unique<ForwardingCanvas>(canvas); };
    }

    // The number is padded to three digits so that text order equals number order: site009 comes
    // before site010. Row i thus carries the password "pw" + i, and a password read from a page
    // tells which row it is.
    void rows(int count) {
        for (int i = 0; i < count; ++i) {
            char site[32];
            std::snprintf(site, sizeof site, "http://site%03d/", i);
            form->MainView.add({site, "d", "u", "pw" + std::to_string(i), ""});
        }
        form->comboGroup.setItems({"<Default>", "<All>"});
        // Index 1 is "<All>". The rows have an empty group, so no named group is needed to show
        // them.
        form->comboGroup.itemIndexFromView(1);
    }

    // The footers and the number of rows printed on each page: rows are the texts at x = 0 below the
    // frame that are not headings.
    std::vector<std::string> footers() const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the start of the text, so this is a prefix test.
        // The footers come out in the order of printing.
        for (const auto& page : canvas.pages)
            for (const auto& t : page.texts)
                if (t.text.rfind("Page ", 0) == 0) out.push_back(t.text);
        return out;
    }
    // A row is counted by its password cell: rows() gives each row one text that starts with "pw",
    // while the site, description and user name start otherwise. A page without rows still adds a
    // 0, so the size of the result is the number of pages.
    std::vector<int> rowsPerPrintedPage() const {
        std::vector<int> out;
        for (const auto& page : canvas.pages) {
            int n = 0;
            for (const auto& t : page.texts)
                if (t.text.rfind("pw", 0) == 0) ++n;
            out.push_back(n);
        }
        return out;
    }
    // `page` counts from 0. A page that was not printed makes at() throw and fails the test; a
    // page without passwords gives an empty string.
    std::string firstPassword(std::size_t page) const {
        for (const auto& t : canvas.pages.at(page).texts)
            if (t.text.rfind("pw", 0) == 0) return t.text;
        return {};
    }

    // 600 units per inch; text 10 units per point: at 8 points h = 80, and a page 3,600 high holds
    // 3,600 / 80 - 5 = 40 rows.
    RecordingCanvas canvas{5000, 3600, 600, 10.0};
    std::unique_ptr<TfrmMain> form;
};

// 81 rows at 40 a page need three pages, the last with a single row, so the test covers a full
// page, a page break and a remainder.
TEST_F(Print, AllPagesOfTheListInLandscapeWithTheirFooters) {
    rows(81);
    printer.pageAnswers = {ui::PageChoice{1, 3}};
    form->btnPrint.click();
    // An assertion and not an expectation, because the next line reads element 0.
    ASSERT_EQ(printer.opened.size(), 1u);
    EXPECT_TRUE(printer.opened[0].landscape);
    EXPECT_EQ(printer.pageRangesOffered, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(rowsPerPrintedPage(), (std::vector<int>{40, 40, 1}));
    EXPECT_EQ(footers(), (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    // The third page begins at row 2 * 40 = 80, counted from 0.
    EXPECT_EQ(firstPassword(2), "pw80");
    EXPECT_FALSE(canvas.pageOpen());
    EXPECT_TRUE(form->btnPrint.enabled());
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"3 pages have been printed."}) << "the print says it ended";
    EXPECT_EQ(dialogs.shown.at(0).kind, MessageKind::Information);
}

TEST_F(Print, EscStopsThePrintAfterThePageBeingPrintedUnderTheHourglass) {
    rows(81);
    printer.pageAnswers = {ui::PageChoice{1, 3}};
    // Drops what the login logged, so that the log compared below holds this print's changes
    // alone.
    app.busyLog.clear();
    app.escapeAt = app.paintCalls + 2; // Esc is seen after the second page
    form->btnPrint.click();
    EXPECT_EQ(rowsPerPrintedPage(), (std::vector<int>{40, 40}));
    EXPECT_FALSE(canvas.pageOpen());
    EXPECT_TRUE(form->btnPrint.enabled());
    // The hourglass goes up once and comes down once, also when the print is cut short.
    EXPECT_EQ(app.busyLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"The print was stopped after 2 pages."});
}

// 80 rows fill exactly two pages and must not give an empty third. 200 rows make five; page 4
// starts at row 3 * 40 = 120 and page 5 at 4 * 40 = 160. A choice of 5 to 9 is cut to page 5. An
// empty list still reaches the dialog, with the range 1 to 0, and ends in a notice instead of a
// page.
TEST_F(Print, PageCountsAndRanges) {
    const struct {
        int rows;
        std::pair<int, int> offered;
        ui::PageChoice chosen;
        std::vector<int> printed;
        std::string firstPassword;
        const char* notice;
    } cases[] = {
        {80, {1, 2}, {1, 2}, {40, 40}, "pw0", "2 pages have been printed."},
        {200, {1, 5}, {1, 2}, {40, 40}, "pw0", "2 pages have been printed."},
        {200, {1, 5}, {4, 5}, {40, 40}, "pw120", "2 pages have been printed."},
        {200, {1, 5}, {5, 9}, {40}, "pw160", "1 page has been printed."}, // held within the list's pages
        {0, {1, 0}, {1, 0}, {}, "", "There are no bookmarks on display, so nothing was printed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // One fixture serves the whole loop, so the records of the case before are emptied first;
        // the expectations compare complete lists and would otherwise see old entries.
        dialogs.shown.clear();
        form->MainView.assign({});
        canvas.pages.clear();
        printer.pageRangesOffered.clear();
        rows(c.rows);
        printer.pageAnswers = {c.chosen};
        // Goes through the list's popup menu, a different way to the same print than the button
        // used above.
        form->PopupMenu2.find("Print2")->click();
        EXPECT_EQ(printer.pageRangesOffered, (std::vector<std::pair<int, int>>{c.offered}));
        EXPECT_EQ(rowsPerPrintedPage(), c.printed);
        // With no page printed, firstPassword(0) would throw from at().
        if (!c.printed.empty()) {
            EXPECT_EQ(firstPassword(0), c.firstPassword);
        }
        EXPECT_EQ(dialogs.texts(), std::vector<std::string>{c.notice});
    }
}

TEST_F(Print, CancelInThePrintDialogPrintsNothing) {
    rows(3);
    // An empty optional stands for Cancel. The dialog is left without a page, a message or a
    // disabled button.
    printer.pageAnswers = {std::nullopt};
    form->menu.find("Print3")->click();
    EXPECT_TRUE(canvas.pages.empty());
    EXPECT_TRUE(form->btnPrint.enabled());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Print, APrinterFailureIsShownAndThePrintButtonComesBack) {
    rows(3);
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void, which does not fit the factory.
    printer.makeCanvas = []() -> std::unique_ptr<PrintCanvas> { throw std::runtime_error("No printer is installed."); };
    // The handler is called directly, so an exception that escaped from it would fail the test. It
    // has to become an error message that carries the exception's text.
    form->btnPrintClick();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"No printer is installed."});
    EXPECT_EQ(dialogs.shown[0].kind, MessageKind::Error);
    EXPECT_TRUE(form->btnPrint.enabled());
    // The canvas is needed to count the pages, so the failure comes before a range can be offered.
    EXPECT_TRUE(printer.pageRangesOffered.empty());
}

TEST_F(Print, AFontTooLargeForOneRowIsRefusedBeforeTheDialog) {
    rows(3);
    // 400 / 80 is 5, and 5 - 5 leaves 0 rows.
    RecordingCanvas tiny{5000, 400, 600, 10.0}; // 400 / 80 - 5 < 1
    printer.makeCanvas = [&] { return std::make_unique<ForwardingCanvas>(tiny); };
    form->btnPrintClick();
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{std::string(kPrintFontTooLarge)});
    EXPECT_TRUE(printer.pageRangesOffered.empty());
    EXPECT_TRUE(tiny.pages.empty());
    EXPECT_TRUE(form->btnPrint.enabled());
}

// The first canvas holds 40 rows a page and gives the range offered; the answer then reports
// another printer, so a second canvas is opened and measured. With 90 rows a page the 81 rows need
// one page, and the chosen range 1 to 3 shrinks to it.
TEST_F(Print, APrinterChosenInTheDialogIsMeasuredAgain) {
    rows(81);
    RecordingCanvas tall{5000, 7600, 600, 10.0}; // 7,600 / 80 - 5 = 90 rows a page
    int opened = 0;
    printer.makeCanvas = [&]() -> std::unique_ptr<PrintCanvas> {
        return std::make_unique<ForwardingCanvas>(opened++ == 0 ? canvas : tall);
    };
    printer.pageAnswers = {ui::PageChoice{1, 3, true}};
    form->btnPrintClick();
    EXPECT_EQ(printer.opened.size(), 2u);
    // The first canvas served for measuring and received no page.
    EXPECT_TRUE(canvas.pages.empty());
    ASSERT_EQ(tall.pages.size(), 1u) << "81 rows fit on one page of the other printer";
}

TEST_F(Print, ThePrintFontFollowsTheListUntilTheFontDialogIsConfirmed) {
    rows(1);
    // Pages pile up in the canvas over the prints of this test, so the checks look at back(), the
    // page printed last.
    auto printOnce = [&] {
        printer.pageAnswers = {ui::PageChoice{1, 1}};
        form->btnPrintClick();
    };
    printOnce();
    EXPECT_EQ(canvas.fontName, "Arial");
    ASSERT_FALSE(canvas.pages.empty());
    EXPECT_EQ(canvas.pages.back().texts.back().points, 8);

    // Changing the list to 12 points changes the print too, as long as no print font has been
    // confirmed.
    form->N121Click();
    printOnce();
    EXPECT_EQ(canvas.pages.back().texts.back().points, 12);

    // Cancel in the font dialog: still the list's size. Its preset is the list's size.
    printer.fontAnswers = {std::nullopt};
    form->menu.find("PrinterFont1")->click();
    EXPECT_FALSE(form->printerFontChosen);
    form->N101Click();
    printOnce();
    EXPECT_EQ(canvas.pages.back().texts.back().points, 10);

    printer.fontAnswers = {ui::PrintFontChoice{"Courier New", 9}};
    form->PopupMenu2.find("PrinterFontSetup1")->click();
    EXPECT_TRUE(form->printerFontChosen);
    // The list goes back to 12 points, yet the print below stays at the confirmed 9.
    form->N121Click();
    printOnce();
    EXPECT_EQ(canvas.fontName, "Courier New");
    EXPECT_EQ(canvas.pages.back().texts.back().points, 9);

    // Once confirmed, the dialog opens at the font chosen.
    printer.fontAnswers = {std::nullopt};
    form->PrinterFont1Click();
    // One preset for each opening of the dialog: 12 points after N121Click, 10 after N101Click,
    // then the confirmed font, although the list stands at 12 by then.
    EXPECT_EQ(printer.fontPresets,
              (std::vector<ui::PrintFontChoice>{{"Arial", 12}, {"Arial", 10}, {"Courier New", 9}}));
    EXPECT_TRUE(form->printerFontChosen);
}

TEST_F(Print, PrinterSetupFromBothMenus) {
    // One answer confirms and the other cancels; neither leads to a message.
    printer.setupAnswers = {true, false};
    form->menu.find("PrintSetup1")->click();
    form->PopupMenu2.find("PrinterSetup1")->click();
    EXPECT_EQ(printer.setups, 2);
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
} // namespace ql
