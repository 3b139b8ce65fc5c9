# Delayed imports of system libraries that are not KnownDLLs (winspool.drv, bcrypt.dll, ...). A program's
# ordinary imports are loaded before its first line runs, searched for in the program's own folder first;
# a delayed one is loaded at its first call, after loadLibrariesFromSystemFolderOnly (platform/win32) has
# made the system folder the only place searched.
#
# ql_delay_import(<target> <dll file name> <import library> [<definition>...]) makes the INTERFACE target
# <target>, which links lib<import library>_delay.a: made by dlltool --output-delaylib from a module
# definition that lists what the toolchain's own import library lib<import library>.a exports (mingw-w64
# ships no .def files).
#
# GNU ld (2.40) drops the code of an import library's member when no object names its function symbol,
# and a call through a dllimport declaration names only the address slot "__imp_name": the delayed
# import's loading stub is then left out and its slot stays 0, a jump to address 0 at the first call.
# The definitions given here (for example WINCOMMCTRLAPI=) declare the library's functions without
# dllimport for every target that links <target>, so that calls name the functions and keep the stubs.

get_filename_component(_ql_toolchain_bin ${CMAKE_C_COMPILER} DIRECTORY)
find_program(QL_DLLTOOL NAMES ${QL_MINGW_TRIPLET}-dlltool dlltool HINTS ${_ql_toolchain_bin} REQUIRED)
find_program(QL_NM NAMES ${QL_MINGW_TRIPLET}-nm nm HINTS ${_ql_toolchain_bin} REQUIRED)

function(ql_delay_import target dll lib)
  set(definitions ${ARGN})
  find_library(QL_IMPORT_LIB_${lib} NAMES lib${lib}.a REQUIRED)
  set(import_lib ${QL_IMPORT_LIB_${lib}})
  set(dir ${PROJECT_BINARY_DIR}/delay_import)
  set(def ${dir}/${lib}.def)
  set(out ${dir}/lib${lib}_delay.a)
  file(MAKE_DIRECTORY ${dir})

  # An import library defines, per function, its thunk "name" (T) and its pointer "__imp_name" (I); a data
  # export has the pointer only. 32-bit names carry a leading underscore and their stdcall "@n".
  execute_process(COMMAND ${QL_NM} -g --defined-only ${import_lib} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(prefix "_")
  else()
    set(prefix "")
  endif()
  string(REGEX MATCHALL "[ \t]I __imp_${prefix}[^ \t\r\n]+" pointers "${symbols}")
  string(REGEX MATCHALL "[ \t]T ${prefix}[^ \t\r\n]+" thunks "${symbols}")
  set(functions "")
  foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[ \t]T ${prefix}" "" name "${thunk}")
    list(APPEND functions "${name}")
  endforeach()
  set(text "LIBRARY \"${dll}\"\nEXPORTS\n")
  foreach(pointer IN LISTS pointers)
    string(REGEX REPLACE "^[ \t]I __imp_${prefix}" "" name "${pointer}")
    if(name IN_LIST functions)
      string(APPEND text "${name}\n")
    else()
      string(APPEND text "${name} DATA\n")
    endif()
  endforeach()
  file(WRITE ${def}.new "${text}")
  configure_file(${def}.new ${def} COPYONLY) # rewritten only when it changes

  set(flags "")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    list(APPEND flags --kill-at) # the library exports "OpenPrinterW", the program calls "_OpenPrinterW@12"
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${QL_DLLTOOL} ${flags} --input-def ${def} --dllname ${dll} --output-delaylib ${out}
    DEPENDS ${def}
    COMMENT "Making the delayed import library of ${dll}")
  add_custom_target(${target}_lib DEPENDS ${out})
  add_library(${target} INTERFACE)
  target_link_libraries(${target} INTERFACE ${out})
  target_compile_definitions(${target} INTERFACE ${definitions})
  add_dependencies(${target} ${target}_lib)
endfunction()

# The libraries that are not KnownDLLs on Windows 10 (winspool.drv, bcrypt.dll, uxtheme.dll, and
# comctl32.dll, which the manifest's common controls 6 take from the side-by-side store, but by name), and
# comdlg32.dll, a KnownDLL there whose Wine build imports winspool.drv: loaded at start, it would load
# winspool.drv from the program's folder as well. winspool.h and bcrypt.h declare no dllimport.
ql_delay_import(ql_delay_winspool winspool.drv winspool)
ql_delay_import(ql_delay_bcrypt bcrypt.dll bcrypt)
ql_delay_import(ql_delay_comctl32 comctl32.dll comctl32 WINCOMMCTRLAPI=)
ql_delay_import(ql_delay_comdlg32 comdlg32.dll comdlg32 WINCOMMDLGAPI=)
ql_delay_import(ql_delay_uxtheme uxtheme.dll uxtheme _UXTHEME_)
ql_delay_import(ql_delay_wtsapi32 wtsapi32.dll wtsapi32)
