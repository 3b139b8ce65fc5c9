#!/usr/bin/env bash
# The benchmarks, built optimised in folders of their own, natively and for 32-bit Windows:
#   store_bench   key derivation, whole-store saves and loads; under Wine beside the bare registry calls
#   ui_bench      the main window with 10,000 bookmarks: the log-in against its parts, refill and sort of
#                 the list, a keystroke in the search box against a refill, adding a bookmark, moving a
#                 group through the clipboard, a copy block of 10,000 pasted against as many bare registry
#                 writes; under Wine through the real Win32 views, with capture from two fake browsers
#                 (alone: ui_bench --lists, --login or --paste)
#   import_ui_bench the import dialog's Netscape list filled with 10,000 bookmarks; under Wine beside the
#                 bare list-view calls, its sort keys alone, and a list view that sorts itself
#   memory_bench  under Wine: the real qlvault.exe's private memory and working set with 10,000 bookmarks
#                 loaded, and the peak of its private memory during the log-in (at most the key
#                 derivation's own memory plus 32 MB)
# and the size of the stripped vault program. The Windows programs run under Wine in prefixes of their
# own (the store's registry keys are fixed); the window benchmarks under xvfb-run, on a virtual desktop.
# Prints every figure with its unit and target, PASS or MISS; fails only on an error, not on a miss.
# Extra arguments go to store_bench and ui_bench, for example: scripts/bench.sh --runs 9
# The import's benchmarks run from scripts/import_bench.sh, the export's and the print's from
# scripts/export_bench.sh.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/bench-build.sh
source "$root/scripts/bench-build.sh"
build_benchmarks "store_bench ui_bench import_ui_bench" \
  "store_bench ui_bench import_ui_bench memory_bench qlvault qlfakebrowser"

echo
echo "=== Native ($(uname -m), in-memory registry) ==="
"$native/bench/store_bench" "$@"
echo
"$native/bench/ui_bench" "$@"
"$native/bench/import_ui_bench"

echo
echo "=== Windows i686 under $(wine --version) ==="
(
  export WINEPREFIX="$root/build/bench-wineprefix"
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  # The prefix is the benchmark's own, so the vault keys in it may be overwritten.
  wine "$win32/bench/store_bench.exe" --overwrite-vault "$@"
)

echo
(
  # The window benchmarks' prefix, made once: a virtual desktop of 1024 x 768 for every program of the
  # prefix (so that one program finds another's windows), and no crash dialog.
  export WINEPREFIX="$root/build/bench-wineprefix-ui"
  ready="$WINEPREFIX/.ql-bench-ready"
  if [ ! -f "$ready" ]; then
    rm -rf "$WINEPREFIX"
    (
      # shellcheck source=scripts/wine-env.sh
      source "$root/scripts/wine-env.sh"
      wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quillory /f
      wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quillory /d 1024x768 /f
      wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
      wineserver -w
    ) >/dev/null 2>&1
    [ -f "$WINEPREFIX/system.reg" ] || { echo "bench: cannot make the Wine prefix $WINEPREFIX" >&2; exit 1; }
    touch "$ready"
  fi
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  timeout -k 10 900 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$root/bench/wine_ui.sh" "$win32" "$@"
)

echo
echo "=== Size of the vault program ($(basename "$win32"), MinSizeRel) ==="
exe="$win32/vault/ui/win32/qlvault.exe"
stripped="$win32/qlvault.stripped.exe"
i686-w64-mingw32-strip -o "$stripped" "$exe"
printf '  %-48s %12s bytes\n' "${exe#"$root"/}" "$(stat -c %s "$exe")"
printf '  %-48s %12s bytes\n' "stripped" "$(stat -c %s "$stripped")"
