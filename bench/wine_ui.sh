#!/usr/bin/env bash
# The benchmarks of the vault's windows under Wine, run by scripts/bench.sh inside xvfb-run:
# ui_bench (lists, adding, capture with the fake browsers) and memory_bench (the real qlvault.exe).
#
#   bench/wine_ui.sh <win32 build folder> [ui_bench arguments...]
#
# WINEPREFIX is the benchmarks' own prefix with a virtual desktop, so that the programs share it.
# The prefix's server is kept up for the whole run and ended at the end.
set -uo pipefail
build=$1
shift
limit=300 # seconds for each program

wineserver -p 2>/dev/null
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null' EXIT

status=0
run() {
  local rc
  timeout -k 10 "$limit" wine "$@" </dev/null
  rc=$?
  if [ $rc -ne 0 ]; then
    [ $rc -eq 124 ] && echo "bench: $(basename "$1") timed out after $limit s" >&2
    status=1
  fi
}

echo "=== Windows i686 under $(wine --version), the vault's windows (Xvfb, virtual desktop 1024 x 768) ==="
# The prefix is the benchmarks' own, so the vault keys in it may be overwritten.
run "$build/bench/ui_bench.exe" --overwrite-vault "$@"
run "$build/bench/import_ui_bench.exe"
echo
echo "=== Memory of qlvault.exe under Wine ==="
run "$build/bench/memory_bench.exe" --overwrite-vault
exit $status
