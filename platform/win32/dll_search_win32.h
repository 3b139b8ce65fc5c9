// Where the programs load system libraries from. A library loaded by name is searched for in the
// program's own folder first, so a file planted beside a downloaded program (a "winspool.drv" beside the
// installer) would run with the program's rights. The libraries that are not KnownDLLs are therefore
// imported with delayed loading (see cmake/delay_import.cmake), and this restricts every load by name
// to the system folder before the first of them happens.
#pragma once

namespace ql {

// Makes the system folder the only place searched for libraries loaded by name. Call it first in
// WinMain, before anything loads a library.
void loadLibrariesFromSystemFolderOnly();

} // namespace ql
