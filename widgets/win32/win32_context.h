// What every view of one Win32Ui shares: the program's instance and the screen's scale, fonts and
// brushes, the menus, the forms and the modal runs under way.
#pragma once

#include "win32_menus.h"

#include <widgets/widgets.h>

#include <platform/win32/win32_owners.h>

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ql::ui {

class FormView;

namespace detail {
inline void destroyImageList(HIMAGELIST list) { ImageList_Destroy(list); }
} // namespace detail

class UiContext {
public:
    UiContext(HINSTANCE instance, std::string messageCaption, int dpi);
    ~UiContext();
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

    [[nodiscard]] HINSTANCE instance() const { return instance_; }
    // The caption of every message box: the program's name.
    [[nodiscard]] const std::string& messageCaption() const { return messageCaption_; }
    // Logical units (96 per inch) to pixels, and back rounded toward zero, so that a size read back and
    // applied again never grows (and never passes the screen).
    [[nodiscard]] int px(int v) const { return MulDiv(v, dpi_, 96); }
    [[nodiscard]] int unpx(int v) const { return v * 96 / dpi_; }
    [[nodiscard]] int dpi() const { return dpi_; }
    // The dots per inch that the windows are laid out for from now on (a window moved to a monitor of
    // another scale). The fonts made for the old scale stay until the end, as windows may still use them.
    void setDpi(int dpi) { dpi_ = dpi > 0 ? dpi : 96; }

    [[nodiscard]] HFONT font(const Font& f);
    [[nodiscard]] HBRUSH brush(unsigned color);
    // The list headers' sort marks: an up and a down triangle.
    [[nodiscard]] HIMAGELIST sortMarks();
    Menus& menus() { return menus_; }
    // The child-window id of a new control (they only need to differ).
    [[nodiscard]] int nextControlId() { return nextControlId_++; }

    // Where handlers run: a failure is shown in an error box.
    void setDialogs(Dialogs& dialogs) { dialogs_ = &dialogs; }
    void guarded(const std::function<void()>& handler);
    void showFailure(const std::exception& e);

    // The forms with windows. The main form's window owns every other form's window; a transient
    // form is made for one modal run, and a dialog made while no window of ours shows stands on its own.
    FormView& createForm(Form& form, bool isMain, bool transient = false);
    void destroyForm(Form& form);
    // Every form, the owned ones first.
    void destroyForms();
    [[nodiscard]] FormView* formView(Form& form) const;
    [[nodiscard]] FormView* mainForm() const { return mainForm_; }
    // The modal runs under way, the innermost last.
    std::vector<FormView*> modalForms;
    // The window that message boxes and dialogs belong to: the innermost modal dialog, else the main
    // window, when shown.
    [[nodiscard]] HWND ownerWindow(const FormView* except = nullptr) const;

private:
    using ImageListOwner = win32::Owner<HIMAGELIST, &detail::destroyImageList>;
    HINSTANCE instance_;
    std::string messageCaption_;
    int dpi_;
    int systemDpi_; // the scale of the system's metrics and fonts
    Dialogs* dialogs_ = nullptr;
    int nextControlId_ = 1000;
    std::map<std::string, win32::GdiOwner> fonts_;
    std::map<unsigned, win32::GdiOwner> brushes_;
    ImageListOwner sortMarks_;
    Menus menus_{*this};
    std::map<Form*, std::unique_ptr<FormView>> forms_;
    FormView* mainForm_ = nullptr;
};

} // namespace ql::ui
