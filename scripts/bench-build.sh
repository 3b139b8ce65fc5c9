# Sourced by the benchmark commands: builds the benchmarks named, optimised, natively (Release
# without sanitizers) into build/bench-native and for 32-bit Windows (MinSizeRel, as shipped) into
# build/bench-win32.
#   build_benchmarks "native targets" "Windows targets"
# QL_JOBS limits the parallel jobs (default: every processor).
# The checkout is this script's own, whatever the caller's root holds.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
native="$root/build/bench-native"
win32="$root/build/bench-win32"
build_benchmarks() {
  local jobs="${QL_JOBS:-$(nproc)}"
  echo "Building the benchmarks (native Release without sanitizers; Windows MinSizeRel as shipped)..."
  cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQL_SANITIZE=OFF -DQL_TESTS=OFF >/dev/null
  # shellcheck disable=SC2086 # the targets are words
  cmake --build "$native" -j "$jobs" --target $1 >/dev/null
  cmake --no-warn-unused-cli -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DQL_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$win32" -j "$jobs" --target $2 >/dev/null
}
