#!/usr/bin/env bash
# The export's and the print's benchmarks, built optimised, natively and for 32-bit Windows (run under
# Wine in a prefix of their own):
#   export_bench  10,000 bookmarks into a Netscape bookmark file, against reading and writing the same
#                 file once (target: at most 2 times), and into each list file (HTML, .xls, .xlsx, RTF)
#   print_bench   10,000 rows through the page layout; under Wine through the real printer canvas to the
#                 CUPS PDF queue (scripts/printer.sh starts it), until every page is a PDF
# Prints every figure with its unit and target, PASS or MISS; fails only on an error, not on a miss.
# Extra arguments go to export_bench, for example: scripts/export_bench.sh --runs 9
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=scripts/bench-build.sh
source "$root/scripts/bench-build.sh"
build_benchmarks "export_bench print_bench" "export_bench print_bench"

echo
echo "=== Native ($(uname -m)) ==="
"$native/bench/export_bench" "$@"
echo
"$native/bench/print_bench"

echo
echo "=== Windows i686 under $(wine --version) ==="
"$root/scripts/printer.sh"
pdfs="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
mkdir -p "$pdfs"
(
  export WINEPREFIX="$root/build/export-bench-wineprefix"
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  wine "$win32/bench/export_bench.exe" "$@"
  echo
  # The queue's output folder as Windows sees it, through the Z: drive.
  wine "$win32/bench/print_bench.exe" --pdf-folder "Z:${pdfs//\//\\}"
  wineserver -k 2>/dev/null || true
)
