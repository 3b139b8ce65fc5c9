#!/usr/bin/env bash
# Builds the native libraries and tests (with sanitizers) and the 32-bit Windows programs,
# and checks that the 64-bit Windows build compiles. With QL_BUILD_FUZZ=1 the fuzz targets
# (scripts/fuzz.sh) are built beside them. With QL_BUILT_DIR set, each tree leaves a file there when it
# is done, named after it and holding its exit code, so that a caller can start on a tree's tests before
# the other trees are built (scripts/test.sh).
# The trees are configured one after another (the first configure fetches what they share), then built
# side by side: each has a few long single compiles (SQLite's amalgamation) that the others fill in around.
# Each build's output goes to build/<tree>.log, printed whole when that build fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$root" -B "$root/build/native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake -S "$root" -B "$root/build/win32" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
trees=(native win32)
if [ "${QL_SKIP_WIN64:-}" != 1 ]; then
  cmake -S "$root" -B "$root/build/win64" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DQL_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
  trees+=(win64)
fi
[ "${QL_BUILD_FUZZ:-}" = 1 ] && trees+=(fuzz)
# The trees share the processors: half as many compiles again as there are processors in all, not that
# many in each tree, which would hold several compilers' memory per processor for no gain in speed.
cores="$(nproc)"
per_tree=$(((cores * 3 / 2 + ${#trees[@]} - 1) / ${#trees[@]}))
((per_tree < 2)) && per_tree=2
jobs="${QL_JOBS:-$per_tree}"
build_tree() {
  if [ "$1" = fuzz ]; then
    QL_JOBS="$jobs" "$root/scripts/fuzz.sh" --build-only
  else
    cmake --build "$root/build/$1" -j "$jobs"
  fi
}
pids=()
[ -n "${QL_BUILT_DIR:-}" ] && mkdir -p "$QL_BUILT_DIR"
for tree in "${trees[@]}"; do
  (
    build_tree "$tree" >"$root/build/$tree.log" 2>&1
    rc=$?
    if [ -n "${QL_BUILT_DIR:-}" ]; then
      echo $rc >"$QL_BUILT_DIR/$tree.new"
      mv "$QL_BUILT_DIR/$tree.new" "$QL_BUILT_DIR/$tree"
    fi
    exit $rc
  ) &
  pids+=($!)
done
status=0
for i in "${!trees[@]}"; do
  if wait "${pids[$i]}"; then
    echo "build: ${trees[$i]} built"
  else
    cat "$root/build/${trees[$i]}.log"
    echo "build: the ${trees[$i]} build failed (its output above, also in build/${trees[$i]}.log)" >&2
    status=1
  fi
done
exit $status
