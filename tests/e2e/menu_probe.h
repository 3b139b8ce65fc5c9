// The request and answer that qldriver and qlmenuprobe.dll exchange in the vault's process memory.
#pragma once

#include <windows.h>

enum MenuProbeMode : int {
    kMenuList = 0, // listing: the items under path ("" = the menu bar), one a line
    kMenuFind = 1, // id: the command of the item at path, "Top/Item"
    kCodePage = 2, // listing: the process's GetACP()
};

enum MenuProbeStatus : int {
    kMenuOk = 0,
    kMenuFailed = 1, // listing says why
};

struct MenuProbeBlock {
    HWND form;
    int mode;
    char path[512];
    int status;
    UINT id;
    char listing[4096];
};
