// The model's hot-key modifiers in the forms that Windows takes: the hot-key control's flags and
// RegisterHotKey's modifiers.
#pragma once

#include <widgets/host.h>

#include <platform/win32/win32_compat.h>

#include <windows.h>

#include <commctrl.h>

namespace ql::ui {

inline BYTE toHotKeyFlags(unsigned m) {
    return static_cast<BYTE>(((m & ModShift) ? HOTKEYF_SHIFT : 0) | ((m & ModCtrl) ? HOTKEYF_CONTROL : 0) |
                             ((m & ModAlt) ? HOTKEYF_ALT : 0));
}

inline unsigned fromHotKeyFlags(BYTE f) {
    return ((f & HOTKEYF_SHIFT) ? unsigned{ModShift} : 0u) | ((f & HOTKEYF_CONTROL) ? unsigned{ModCtrl} : 0u) |
           ((f & HOTKEYF_ALT) ? unsigned{ModAlt} : 0u);
}

inline UINT toRegisterModifiers(unsigned m) {
    return ((m & ModShift) ? MOD_SHIFT : 0) | ((m & ModCtrl) ? MOD_CONTROL : 0) | ((m & ModAlt) ? MOD_ALT : 0);
}

} // namespace ql::ui
