#include "dll_search_win32.h"

#include <windows.h>

#include <delayimp.h>

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);

// SetDefaultDllDirectories came with Windows 8 and, to Windows 7, with an update: looked up, not imported.
SetDefaultDllDirectoriesFn setDefaultDllDirectories() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")))
                  : nullptr;
}

// A delayed import is loaded from the system folder even when it is first called before
// loadLibrariesFromSystemFolderOnly ran. By name, so that the manifest's common controls 6 are still
// taken from the side-by-side store.
FARPROC WINAPI loadDelayedImport(unsigned notice, PDelayLoadInfo info) {
    if (notice != dliNotePreLoadLibrary || !info || !info->szDll || !setDefaultDllDirectories()) return nullptr;
    return reinterpret_cast<FARPROC>(LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

} // namespace

// The delay-load helper of the C runtime asks this hook before it loads a library.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = loadDelayedImport; // NOLINT: the name the helper looks for
}

namespace ql {

void loadLibrariesFromSystemFolderOnly() {
    if (SetDefaultDllDirectoriesFn set = setDefaultDllDirectories()) {
        set(LOAD_LIBRARY_SEARCH_SYSTEM32);
    } else {
        // Without it, at least the current folder leaves the search.
        SetDllDirectoryW(L"");
    }
}

} // namespace ql
