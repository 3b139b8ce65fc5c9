#include "win32_menus.h"

#include "win32_context.h"
#include "win32_error.h"

#include <algorithm>
#include <functional>

namespace ql::ui {

UINT Menus::idOf(MenuItem& item) {
    auto [it, added] = ids_.try_emplace(&item, nextId_);
    if (added) {
        ++nextId_;
        commands_[it->second] = &item;
    }
    return it->second;
}

MenuItem* Menus::item(UINT id) const {
    auto it = commands_.find(id);
    return it == commands_.end() ? nullptr : it->second;
}

HMENU Menus::buildPopup(std::vector<HMENU>& created, MenuItem& item) {
    // Owned by the menu it is appended to, or by the caller for a pop-up of its own.
    HMENU popup = checked(CreatePopupMenu(), "A menu cannot be made");
    popups_[popup] = &item;
    created.push_back(popup);
    for (auto& child : item.items) {
        if (!child->visible) continue;
        if (child->caption == "-") {
            check(AppendMenuA(popup, MF_SEPARATOR, 0, nullptr), "A menu item cannot be added");
            continue;
        }
        const std::string text = child->shortcut.empty() ? child->caption : child->caption + "\t" + child->shortcut;
        const UINT flags = MF_STRING | (child->enabled ? 0 : MF_GRAYED) | (child->checked ? MF_CHECKED : 0);
        if (!child->items.empty()) {
            HMENU sub = buildPopup(created, *child);
            check(AppendMenuA(popup, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str()),
                  "A menu item cannot be added");
        } else {
            check(AppendMenuA(popup, flags, idOf(*child), text.c_str()), "A menu item cannot be added");
        }
    }
    return popup;
}

win32::MenuOwner Menus::buildBar(MenuItem& root, std::vector<HMENU>& popups) {
    if (std::none_of(root.items.begin(), root.items.end(), [](const auto& i) { return i->visible; })) return {};
    win32::MenuOwner bar(checked(CreateMenu(), "A menu bar cannot be made"));
    for (auto& top : root.items) {
        if (!top->visible) continue;
        const UINT flags = MF_STRING | (top->enabled ? 0 : MF_GRAYED);
        if (top->items.empty()) {
            check(AppendMenuA(bar.get(), flags, idOf(*top), top->caption.c_str()), "A menu item cannot be added");
        } else {
            HMENU sub = buildPopup(popups, *top);
            check(AppendMenuA(bar.get(), flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), top->caption.c_str()),
                  "A menu item cannot be added");
        }
    }
    return bar;
}

void Menus::forget(const std::vector<HMENU>& popups) {
    for (HMENU popup : popups) popups_.erase(popup);
}

void Menus::opening(HMENU menu) {
    auto it = popups_.find(menu);
    if (it == popups_.end() || !it->second->onPopup) return;
    MenuItem* item = it->second;
    ui_.guarded([&] { item->onPopup(); });
    // The handler may have enabled or checked items: bring the open menu up to date.
    for (const auto& [id, entry] : commands_) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (entry->enabled ? MF_ENABLED : MF_GRAYED));
        CheckMenuItem(menu, id, MF_BYCOMMAND | (entry->checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

void Menus::popUp(MenuItem& menu, HWND owner, POINT at) {
    if (menu.onPopup) ui_.guarded([&] { menu.onPopup(); });
    std::vector<HMENU> created;
    win32::MenuOwner popup(buildPopup(created, menu));
    // 0 is both "nothing chosen" and a failure; either way nothing runs.
    const auto id = static_cast<UINT>(
        TrackPopupMenu(popup.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, owner, nullptr));
    forget(created);
    popup.reset();
    PostMessageA(owner, WM_NULL, 0, 0); // lets the menu close when the owner was not in front
    if (MenuItem* chosen = id ? item(id) : nullptr) ui_.guarded([&] { chosen->click(); });
}

namespace {
// The enabled item with the shortcut keys, in the visible part of a menu tree; opening its submenu
// first runs the submenu's popup handler, which sets what is enabled.
MenuItem* findShortcut(MenuItem& parent, const std::string& keys, const std::function<void(MenuItem&)>& popup) {
    for (auto& child : parent.items) {
        if (!child->visible) continue;
        if (child->items.empty()) {
            if (child->shortcut == keys) {
                popup(parent);
                return child->enabled ? child.get() : nullptr;
            }
        } else if (MenuItem* found = findShortcut(*child, keys, popup)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

bool Menus::shortcut(const std::vector<MenuItem*>& roots, const std::string& keys) {
    auto popup = [this](MenuItem& m) {
        if (m.onPopup) ui_.guarded([&] { m.onPopup(); });
    };
    for (MenuItem* root : roots) {
        if (MenuItem* found = findShortcut(*root, keys, popup)) {
            ui_.guarded([&] { found->click(); });
            return true;
        }
    }
    return false;
}

} // namespace ql::ui
