// Loaded by qldriver into the vault's process and run there on a thread of its own: a menu's items
// can only be read inside the process that made it.
#include "menu_probe.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The caption as shown: no "&" marks, nothing from the tab on.
std::string shownCaption(HMENU menu, int index) {
    char buf[512] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = buf;
    info.cch = sizeof buf - 1;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(index), TRUE, &info)) return {};
    std::string out;
    for (const char* p = buf; *p && *p != '\t'; ++p) {
        if (*p == '&' && p[1]) ++p;
        out += *p;
    }
    return out;
}

void answer(MenuProbeBlock* block, int status, const std::string& text) {
    block->status = status;
    std::snprintf(block->listing, sizeof block->listing, "%s", text.c_str());
}

} // namespace

extern "C" __declspec(dllexport) DWORD WINAPI qlMenuProbe(void* argument) {
    auto* block = static_cast<MenuProbeBlock*>(argument);
    block->path[sizeof block->path - 1] = '\0';
    if (block->mode == kCodePage) {
        answer(block, kMenuOk, std::to_string(GetACP()));
        return 0;
    }
    HMENU menu = GetMenu(block->form);
    std::string path = block->path;
    std::string walked;
    UINT id = 0;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string part = path.substr(0, slash);
        path = slash == std::string::npos ? "" : path.substr(slash + 1);
        const int count = menu ? GetMenuItemCount(menu) : 0;
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (shownCaption(menu, i) == part) found = i;
        walked += (walked.empty() ? "" : "/") + part;
        if (found < 0) {
            answer(block, kMenuFailed, "no menu item " + walked);
            return 1;
        }
        HMENU sub = GetSubMenu(menu, found);
        if (!sub) {
            if (!path.empty() || block->mode == kMenuList) {
                answer(block, kMenuFailed, walked + " has no items under it");
                return 1;
            }
            id = GetMenuItemID(menu, found);
        }
        menu = sub;
    }
    if (block->mode == kMenuFind) {
        if (!id) {
            answer(block, kMenuFailed, walked.empty() ? "no menu path" : walked + " opens a submenu");
            return 1;
        }
        block->id = id;
        answer(block, kMenuOk, "");
        return 0;
    }
    // One line per item: its caption, then "checked" and "grayed" where they apply.
    std::string listing;
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // For an item that opens a submenu the high byte is the submenu's item count, not flags: eight
        // items read as MF_SEPARATOR (0x800).
        if (state & MF_POPUP) state &= 0xFF;
        if (state & MF_SEPARATOR) {
            listing += "-\n";
            continue;
        }
        listing += shownCaption(menu, i);
        if (state & MF_CHECKED) listing += "\tchecked";
        if (state & (MF_GRAYED | MF_DISABLED)) listing += "\tgrayed";
        listing += '\n';
    }
    answer(block, kMenuOk, listing);
    return 0;
}
