// Forms on screens too small for them, and forms moved to a monitor of another scale (under Wine here).
#include <platform/win32/win32_platform.h>
#include <platform/win32/win32_test_names.h>
#include <widgets/win32/win32_ui.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ql::ui {
namespace {

int px(int v, int dpi = screenDpi()) { return MulDiv(v, dpi, 96); }
int unpx(int v) { return v * 96 / screenDpi(); }

RECT workArea() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

RECT windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// A control's rectangle in its form's client area.
RECT clientRect(HWND form, HWND control) {
    RECT r = windowRect(control);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// A dialog of `rows` rows, each a label above an edit with a gap below, and OK at the bottom: laid out
// as a form of the programs is, top to bottom in logical units.
class RowsForm : public Form {
public:
    explicit RowsForm(int count) : Form("frmRows") {
        int top = 12;
        for (int i = 0; i < count; ++i) {
            auto label = std::make_unique<Label>("lbl" + std::to_string(i));
            auto edit = std::make_unique<Edit>("edt" + std::to_string(i));
            label->setText("Row " + std::to_string(i));
            label->setBounds({20, top, 200, 18});
            edit->setBounds({20, top + 20, 260, 23});
            add(*label);
            add(*edit);
            labels.push_back(std::move(label));
            edits.push_back(std::move(edit));
            top += 60;
        }
        ok.setCaption("OK");
        ok.setBounds({200, top + 4, 80, 28});
        add(ok);
        makeDialog("Rows", 300, top + 44, BorderStyle::DialogWithClose);
    }
    std::vector<std::unique_ptr<Label>> labels;
    std::vector<std::unique_ptr<Edit>> edits;
    Button ok{"btnOK"};
};

class Win32Fit : public testing::Test {
protected:
    void TearDown() override { ui.shutdown(); }

    // A rows form whose layout is `times` the work area's height, shown.
    HWND showRows(double times) {
        const int workHeight = unpx(workArea().bottom - workArea().top);
        form = std::make_unique<RowsForm>(static_cast<int>(workHeight * times / 60));
        ui.createView(*form);
        form->show();
        return ui.windowOf(*form);
    }

    // Every row's controls inside the client area (after scrolling to them), in order, apart and at
    // their own heights.
    void expectRowsApartAtTheirHeights(HWND window) {
        int previousBottom = -1;
        for (std::size_t i = 0; i < form->edits.size(); ++i) {
            const RECT label = clientRect(window, win32::findNamedChild(window, form->labels[i]->name()));
            const RECT edit = clientRect(window, win32::findNamedChild(window, form->edits[i]->name()));
            EXPECT_EQ(label.bottom - label.top, px(18)) << i;
            EXPECT_EQ(edit.bottom - edit.top, px(23)) << i;
            EXPECT_GT(label.top, previousBottom) << "row " << i << " overlaps the one above";
            EXPECT_GT(edit.top, label.bottom) << i;
            previousBottom = edit.bottom;
        }
    }

    Win32Ui ui{GetModuleHandleA(nullptr), "Fit test"};
    std::unique_ptr<RowsForm> form;
};

TEST_F(Win32Fit, ADialogHigherThanTheWorkAreaPressesItsRowsTogetherInsideIt) {
    HWND window = showRows(1.15);
    ASSERT_TRUE(window);
    const RECT work = workArea();
    EXPECT_TRUE(inside(windowRect(window), work)) << "the dialog lies inside the work area";
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL) << "pressing the rows was enough";
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, px(300));
    expectRowsApartAtTheirHeights(window);
    EXPECT_TRUE(inside(clientRect(window, win32::findNamedChild(window, "btnOK")), client)) << "OK is not cut off";
}

TEST_F(Win32Fit, ADialogFarHigherScrollsAndTheFocusedRowComesIntoView) {
    HWND window = showRows(3);
    ASSERT_TRUE(window);
    EXPECT_TRUE(inside(windowRect(window), workArea()));
    ASSERT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL);
    RECT client{};
    GetClientRect(window, &client);
    HWND ok = win32::findNamedChild(window, "btnOK");
    EXPECT_GT(clientRect(window, ok).top, client.bottom) << "OK lies below, until scrolled to";

    SendMessageA(window, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_TRUE(inside(clientRect(window, ok), client)) << "scrolled to the bottom, OK shows";
    SendMessageA(window, WM_VSCROLL, SB_TOP, 0);
    HWND first = win32::findNamedChild(window, "edt0");
    EXPECT_TRUE(inside(clientRect(window, first), client));

    HWND last = win32::findNamedChild(window, form->edits.back()->name());
    SetFocus(last); // as Tab would: the edit tells its form
    EXPECT_TRUE(inside(clientRect(window, last), client)) << "the focused edit is scrolled into view";
    EXPECT_FALSE(inside(clientRect(window, first), client));
}

// A sizeable window bigger than the work area is made smaller and moved inside it.
TEST_F(Win32Fit, ASizeableWindowBiggerThanTheWorkAreaIsFittedIntoIt) {
    Form big("frmBig");
    const RECT work = workArea();
    big.setBounds({-50, -40, unpx(work.right - work.left) + 200, unpx(work.bottom - work.top) + 100});
    big.designClientWidth = 400;
    big.designClientHeight = 300;
    ui.createView(big);
    big.show();
    HWND window = ui.windowOf(big);
    EXPECT_TRUE(inside(windowRect(window), work));
    const Rect b = big.bounds();
    EXPECT_GE(b.left, unpx(work.left));
    EXPECT_GE(b.top, unpx(work.top));
    ui.destroyView(big);
}

// A window moved to a monitor of another scale (WM_DPICHANGED with the new dots per inch and the place
// the system suggests) takes the new scale: its client area, its controls and their font.
TEST_F(Win32Fit, AWindowMovedToAnotherScaleLaysItselfOutForIt) {
    Form dialog("frmDialog");
    Button button("btnOne");
    button.setCaption("One");
    button.setBounds({10, 20, 80, 28});
    dialog.add(button);
    dialog.makeDialog("Dialog", 200, 100);
    ui.createView(dialog);
    dialog.show();
    HWND window = ui.windowOf(dialog);
    HWND one = win32::findNamedChild(window, "btnOne");
    auto fontHeight = [&] {
        LOGFONTA lf{};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(one, WM_GETFONT, 0, 0)), sizeof lf, &lf);
        return std::abs(lf.lfHeight);
    };
    const int systemDpi = screenDpi();
    const LONG oldFont = fontHeight();

    for (const int dpi : {systemDpi * 2, systemDpi}) {
        SCOPED_TRACE(dpi);
        RECT suggested = windowRect(window);
        suggested.right = suggested.left + MulDiv(suggested.right - suggested.left, dpi, systemDpi);
        suggested.bottom = suggested.top + MulDiv(suggested.bottom - suggested.top, dpi, systemDpi);
        SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, px(200, dpi));
        EXPECT_EQ(client.bottom, px(100, dpi));
        const RECT r = clientRect(window, one);
        EXPECT_EQ(r.left, px(10, dpi));
        EXPECT_EQ(r.top, px(20, dpi));
        EXPECT_EQ(r.right - r.left, px(80, dpi));
        EXPECT_EQ(r.bottom - r.top, px(28, dpi));
        const LONG font = fontHeight();
        EXPECT_NEAR(font, MulDiv(oldFont, dpi, systemDpi), 1) << "the font is made for the new scale";
        EXPECT_NEAR(windowRect(window).left, suggested.left, 1) << "at the suggested place (in logical units)";
    }
    ui.destroyView(dialog);
}

} // namespace
} // namespace ql::ui
