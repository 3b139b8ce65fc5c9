// Win32 quirks in one place.
#pragma once

#include <platform/registry.h>

#include <windows.h>

// RegisterHotKey's "no auto-repeat" flag (Windows 7 and later; older systems ignore it). Some
// mingw-w64 headers lack it.
#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000
#endif

namespace ql::win32 {

inline HKEY registryRoot(RootKey root) {
    switch (root) {
    case RootKey::CurrentUser: return HKEY_CURRENT_USER;
    case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RootKey::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

// RegRenameKey exists from Windows Vista on, but mingw-w64's headers and import libraries lack it,
// so it is looked up at run time.
inline LONG regRenameKey(HKEY key, LPCWSTR subKey, LPCWSTR newName) {
    using Fn = LONG(WINAPI*)(HKEY, LPCWSTR, LPCWSTR);
    static const Fn fn = reinterpret_cast<Fn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), "RegRenameKey")));
    return fn ? fn(key, subKey, newName) : ERROR_CALL_NOT_IMPLEMENTED;
}

} // namespace ql::win32
