// The names by which test drivers in other processes find our windows: each window carries its
// model's name in the "QlName" window property, as a global atom (atoms are shared by every process
// of the session, the property's value alone is not).
#pragma once

#include <windows.h>

#include <string>

namespace ql::win32 {

inline constexpr const char* kTestNameProperty = "QlName";

// Gives the window its name; false when the system could not store it.
[[nodiscard]] inline bool setTestName(HWND window, const std::string& name) {
    const ATOM atom = GlobalAddAtomA(name.c_str());
    if (!atom) return false;
    if (SetPropA(window, kTestNameProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)))) return true;
    GlobalDeleteAtom(atom);
    return false;
}

// Takes the name away again and gives back its atom.
inline void clearTestName(HWND window) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropA(window, kTestNameProperty)));
    if (atom) GlobalDeleteAtom(atom);
}

// The window's name, or empty when it has none.
[[nodiscard]] inline std::string testName(HWND window) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropA(window, kTestNameProperty)));
    if (!atom) return {};
    char name[256] = "";
    const UINT length = GlobalGetAtomNameA(atom, name, sizeof name);
    return std::string(name, length);
}

namespace detail {
struct NameSearch {
    const std::string& name;
    HWND found = nullptr;
};
inline BOOL CALLBACK matchTestName(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<NameSearch*>(param);
    if (testName(hwnd) != search.name) return TRUE;
    search.found = hwnd;
    return FALSE;
}
} // namespace detail

// The first window below parent (at any depth) that carries the name, or null.
[[nodiscard]] inline HWND findNamedChild(HWND parent, const std::string& name) {
    detail::NameSearch search{name};
    EnumChildWindows(parent, detail::matchTestName, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace ql::win32
