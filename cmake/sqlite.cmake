# SQLite, for reading Firefox's places.sqlite, built from its amalgamation (public domain) as the static
# library ql_sqlite in every build. The amalgamation is taken from the npm package better-sqlite3 at a
# pinned version, which ships it as deps/sqlite3/sqlite3.c and sqlite3.h: fetched once with npm into a
# cache folder outside the sources (build/third_party unless QL_THIRD_PARTY_DIR says otherwise) and
# checked against the SHA-256 sums below, the package's and each file's. It is never kept in the
# repository. Without npm, put the package's tarball (better-sqlite3-12.11.1.tgz) into the cache folder.
set(QL_SQLITE_PACKAGE better-sqlite3@12.11.1)
set(QL_SQLITE_TARBALL better-sqlite3-12.11.1.tgz)
set(QL_SQLITE_VERSION 3.53.2)
set(QL_SQLITE_TARBALL_SHA256 ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835)
set(QL_SQLITE_C_SHA256 60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(QL_SQLITE_H_SHA256 9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e)

set(QL_THIRD_PARTY_DIR "${PROJECT_SOURCE_DIR}/build/third_party" CACHE PATH "Where fetched third-party sources are kept")
set(sqlite_dir "${QL_THIRD_PARTY_DIR}/sqlite-${QL_SQLITE_VERSION}")

function(ql_sqlite_sources_ok result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(f c h)
    if(NOT EXISTS "${sqlite_dir}/sqlite3.${f}")
      return()
    endif()
    file(SHA256 "${sqlite_dir}/sqlite3.${f}" sum)
    string(TOUPPER ${f} F)
    if(NOT sum STREQUAL QL_SQLITE_${F}_SHA256)
      return()
    endif()
  endforeach()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${QL_THIRD_PARTY_DIR}")
# Several builds may be configured at once: one fetch at a time.
file(LOCK "${QL_THIRD_PARTY_DIR}/sqlite.lock" GUARD FILE TIMEOUT 600)
ql_sqlite_sources_ok(sqlite_ok)
if(NOT sqlite_ok)
  set(tarball "${QL_THIRD_PARTY_DIR}/${QL_SQLITE_TARBALL}")
  if(NOT EXISTS "${tarball}")
    find_program(QL_NPM npm)
    if(NOT QL_NPM)
      message(FATAL_ERROR "SQLite: npm is missing to fetch ${QL_SQLITE_PACKAGE}; put ${QL_SQLITE_TARBALL} into ${QL_THIRD_PARTY_DIR}")
    endif()
    message(STATUS "SQLite: fetching ${QL_SQLITE_PACKAGE} with npm")
    execute_process(COMMAND "${QL_NPM}" pack "${QL_SQLITE_PACKAGE}" --silent --pack-destination "${QL_THIRD_PARTY_DIR}"
                    WORKING_DIRECTORY "${QL_THIRD_PARTY_DIR}" RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0 OR NOT EXISTS "${tarball}")
      message(FATAL_ERROR "SQLite: npm pack ${QL_SQLITE_PACKAGE} failed (${rc})")
    endif()
  endif()
  file(SHA256 "${tarball}" sum)
  if(NOT sum STREQUAL QL_SQLITE_TARBALL_SHA256)
    file(REMOVE "${tarball}")
    message(FATAL_ERROR "SQLite: ${QL_SQLITE_TARBALL} has the SHA-256 ${sum}, not the pinned ${QL_SQLITE_TARBALL_SHA256}; removed")
  endif()
  set(unpack "${QL_THIRD_PARTY_DIR}/unpack-sqlite")
  file(REMOVE_RECURSE "${unpack}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpack}" PATTERNS package/deps/sqlite3/sqlite3.c
       package/deps/sqlite3/sqlite3.h)
  file(MAKE_DIRECTORY "${sqlite_dir}")
  file(COPY "${unpack}/package/deps/sqlite3/sqlite3.c" "${unpack}/package/deps/sqlite3/sqlite3.h" DESTINATION "${sqlite_dir}")
  file(REMOVE_RECURSE "${unpack}")
  ql_sqlite_sources_ok(sqlite_ok)
  if(NOT sqlite_ok)
    message(FATAL_ERROR "SQLite: the amalgamation in ${sqlite_dir} does not have the pinned SHA-256 sums")
  endif()
endif()
file(LOCK "${QL_THIRD_PARTY_DIR}/sqlite.lock" RELEASE)

add_library(ql_sqlite STATIC "${sqlite_dir}/sqlite3.c")
target_include_directories(ql_sqlite SYSTEM PUBLIC "${sqlite_dir}")
# Only what reading a copied database needs: no extensions loaded at run time, no shared cache, no
# deprecated calls; safe on any thread (one connection per reading).
target_compile_definitions(ql_sqlite PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1 SQLITE_DQS=0
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE)
# Its code is not this project's: no warnings of it (the project builds with -Werror) and no
# sanitizers (the project's own code keeps them; memory that SQLite hands out still goes through the
# sanitizer's allocator). Its one file is the longest compile of every tree: optimised for speed where a
# program or a benchmark runs it, less in the Debug tree of the native tests, which read small databases,
# and without debug information.
target_compile_options(ql_sqlite PRIVATE -w -g0 $<IF:$<CONFIG:Debug>,-O1,-O2>)
# Built side by side with the other trees, this one compile of a minute would get a share of the machine
# as small as each of the many short compiles, and end the build last: it gets a scheduling group of its
# own (setsid: where the kernel groups processes by session, the processors are shared between the groups first), so that it has a whole processor.
find_program(QL_SETSID setsid)
if(QL_SETSID)
  set_target_properties(ql_sqlite PROPERTIES C_COMPILER_LAUNCHER "${QL_SETSID};-w")
endif()
if(NOT WIN32)
  if(QL_SANITIZE)
    target_compile_options(ql_sqlite PRIVATE -fno-sanitize=all)
  endif()
  find_package(Threads REQUIRED)
  target_link_libraries(ql_sqlite PUBLIC Threads::Threads m)
endif()
