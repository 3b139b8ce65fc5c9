/*
 * Makes the fonts and brushes on first use and keeps them until the context ends, so callers
 * borrow the handles and must not delete them. It also runs handlers so that their failures reach
 * a message box, and finds the window that a dialog should belong to.
 */
#include "win32_context.h"

#include "win32_error.h"
#include "win32_form.h"

namespace ql::ui {

UiContext::UiContext(HINSTANCE instance, std::string messageCaption, int dpi)
    : instance_(instance), messageCaption_(std::move(messageCaption)), dpi_(dpi), systemDpi_(dpi) {}

// The windows go first, while the fonts and brushes they use still exist as members.
UiContext::~UiContext() { destroyForms(); }

HFONT UiContext::font(const Font& f) {
    // The scale is part of the key, so a changed dpi gets fonts of its own. The system's face in 9
    // point bold at 96 dpi gives "|9b@96".
    const std::string key = f.face + "|" + std::to_string(f.pointSize) + (f.bold ? "b" : "") +
                            (f.underline ? "u" : "") + "@" + std::to_string(dpi_);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return static_cast<HFONT>(it->second.get());
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    check(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0),
          "The system's fonts cannot be read");
    LOGFONTA lf = metrics.lfMessageFont;
    // The system's font is measured for the system's scale.
    if (dpi_ != systemDpi_) lf.lfHeight = MulDiv(lf.lfHeight, dpi_, systemDpi_);
    if (!f.face.empty()) lstrcpynA(lf.lfFaceName, f.face.c_str(), LF_FACESIZE);
    // A point is 1/72 inch: 9 points at 96 dpi give -12, where the minus sign asks for character
    // height instead of cell height. Size 0 keeps the system's height.
    if (f.pointSize > 0) lf.lfHeight = -MulDiv(f.pointSize, dpi_, 72);
    if (f.bold) lf.lfWeight = FW_BOLD;
    lf.lfUnderline = f.underline ? TRUE : FALSE;
    HFONT font = checked(CreateFontIndirectA(&lf), "A font cannot be made");
    fonts_.emplace(key, win32::GdiOwner(font));
    return font;
}

HBRUSH UiContext::brush(unsigned color) {
    auto it = brushes_.find(color);
    if (it != brushes_.end()) return static_cast<HBRUSH>(it->second.get());
    HBRUSH brush = checked(CreateSolidBrush(color), "A brush cannot be made");
    brushes_.emplace(color, win32::GdiOwner(brush));
    return brush;
}

// Until setDialogs has been called, exceptions pass through to the caller.
void UiContext::guarded(const std::function<void()>& handler) {
    if (dialogs_)
        runGuarded(*dialogs_, handler);
    else
        handler();
}

void UiContext::showFailure(const std::exception& e) {
    if (dialogs_) dialogs_->message(MessageKind::Error, e.what(), MessageButtons::Ok);
}

FormView* UiContext::formView(Form& form) const {
    auto it = forms_.find(&form);
    return it == forms_.end() ? nullptr : it->second.get();
}

HWND UiContext::ownerWindow(const FormView* except) const {
    // Searched from the innermost modal run outwards; except keeps a form from becoming its own
    // owner.
    for (auto it = modalForms.rbegin(); it != modalForms.rend(); ++it)
        if (*it != except && IsWindowVisible((*it)->hwnd())) return (*it)->hwnd();
    if (!mainForm_ || mainForm_ == except) return nullptr;
    return IsWindowVisible(mainForm_->hwnd()) ? mainForm_->hwnd() : nullptr;
}

} // namespace ql::ui
