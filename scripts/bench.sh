#!/usr/bin/env bash
# Builds store_bench optimised, natively and for 32-bit Windows, in folders of its own, runs both
# (the Windows one under Wine, in a prefix of its own, since the store's registry keys are fixed)
# and reports the size of the stripped vault program. Fails only on an error, not on a missed target.
# Extra arguments go to both runs, for example: scripts/bench.sh --runs 9
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
native="$root/build/bench-native"
win32="$root/build/bench-win32"

echo "Building store_bench (native Release without sanitizers; Windows MinSizeRel as shipped)..."
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQL_SANITIZE=OFF -DQL_TESTS=OFF >/dev/null
cmake --build "$native" -j "$jobs" --target store_bench >/dev/null
cmake --no-warn-unused-cli -S "$root" -B "$win32" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DQL_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$win32" -j "$jobs" --target store_bench >/dev/null

echo
echo "=== Native ($(uname -m), in-memory registry) ==="
"$native/bench/store_bench" "$@"

echo
echo "=== Windows i686 under $(wine --version) ==="
export WINEPREFIX="$root/build/bench-wineprefix"
# shellcheck source=scripts/wine-env.sh
source "$root/scripts/wine-env.sh"
# The prefix is the benchmark's own, so the vault keys in it may be overwritten.
wine "$win32/bench/store_bench.exe" --overwrite-vault "$@"

echo
echo "=== Size of the vault program ==="
exe=""
if [ -d "$root/build/win32" ]; then exe="$(find "$root/build/win32" -name qlvault.exe -type f -print -quit)"; fi
if [ -n "$exe" ]; then
  stripped="$win32/qlvault.stripped.exe"
  i686-w64-mingw32-strip -o "$stripped" "$exe"
  printf '  %-48s %12s bytes\n' "${exe#"$root"/}" "$(stat -c %s "$exe")"
  printf '  %-48s %12s bytes\n' "stripped" "$(stat -c %s "$stripped")"
else
  echo "  build/win32 qlvault.exe: not built"
fi
