// Menus: the menu bar of a form, pop-up menus, command numbers and the Ctrl shortcuts of menu items.
#pragma once

#include <widgets/widgets.h>

#include <platform/win32/win32_owners.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace ql::ui {

class UiContext;

class Menus {
public:
    explicit Menus(UiContext& ui) : ui_(ui) {}

    // A menu bar of root's visible top-level items (none when no item is visible). Its submenus are
    // listed in popups; the bar owns them.
    [[nodiscard]] win32::MenuOwner buildBar(MenuItem& root, std::vector<HMENU>& popups);
    // Forgets submenus of a bar that is going away.
    void forget(const std::vector<HMENU>& popups);
    // The item of a command number, or nullptr.
    [[nodiscard]] MenuItem* item(UINT id) const;
    // WM_INITMENUPOPUP: runs the submenu's popup handler and brings the open menu up to date.
    void opening(HMENU menu);
    // Runs a menu as a pop-up at a screen point, and the chosen item's handler.
    void popUp(MenuItem& menu, HWND owner, POINT at);
    // Runs the enabled item with the shortcut keys (such as "Ctrl+A") in the menu trees; false when none has them.
    bool shortcut(const std::vector<MenuItem*>& roots, const std::string& keys);

private:
    HMENU buildPopup(std::vector<HMENU>& created, MenuItem& item);
    UINT idOf(MenuItem& item);
    UiContext& ui_;
    std::map<UINT, MenuItem*> commands_;
    std::map<HMENU, MenuItem*> popups_;
    std::map<MenuItem*, UINT> ids_; // an item keeps its command number for its life
    UINT nextId_ = 40000;
};

} // namespace ql::ui
