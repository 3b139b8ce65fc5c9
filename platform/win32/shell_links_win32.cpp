/*
 * Writes and reads Windows shortcut files through the shell's link object. Both methods start COM,
 * create a link object and ask it for its IPersistFile side, which saves the link to disk or loads
 * it from there. The path itself is set or read on the IShellLinkW side.
 */
#include "shell_links_win32.h"
#include "win32_owners.h"
#include "win32_text.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ql {
namespace {} // namespace

bool Win32ShellLinks::create(const std::string& linkPath, const std::string& target) {
    // Declared before the interface pointers and therefore destroyed after them: they must be
    // released while COM is still up.
    win32::ComInit com;
    if (!com.ok()) return false;
    win32::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.out()))))
        return false;
    // This changes the object in memory only; the shortcut file comes into being with Save.
    if (FAILED(link->SetPath(win32::widen(target).c_str()))) return false;
    win32::ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out())))) return false;
    return SUCCEEDED(file->Save(win32::widen(linkPath).c_str(), FALSE));
}

std::optional<std::string> Win32ShellLinks::target(const std::string& linkPath) {
    win32::ComInit com;
    if (!com.ok()) return std::nullopt;
    win32::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(link.out()))))
        return std::nullopt;
    win32::ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out())))) return std::nullopt;
    if (FAILED(file->Load(win32::widen(linkPath).c_str(), STGM_READ))) return std::nullopt;
    wchar_t path[MAX_PATH + 1] = {};
    // SLGP_RAWPATH: the path as it was set, without resolving environment strings or the link.
    if (link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH) != S_OK) return std::nullopt;
    // Reached on S_OK alone: S_FALSE, though a success code, means the link holds no path.
    return win32::narrow(path);
}

} // namespace ql
