#!/usr/bin/env bash
# The import's benchmarks (the bookmark file reader, the file search, the merge, and the AOL database
# with the fullest 64 KB file), built optimised, natively and for 32-bit Windows (run under Wine in a
# prefix of their own), and in the same run another reader of the same generated bookmark file:
# Python's html.parser only tokenising it.
# Prints every figure with its unit and target, PASS or MISS; fails only on an error, not on a miss.
# Extra arguments go to import_bench, for example: scripts/import_bench.sh --runs 9
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$root/build/import-bench"
# shellcheck source=scripts/bench-build.sh
source "$root/scripts/bench-build.sh"
build_benchmarks "import_bench aol_bench" "import_bench aol_bench"

rm -rf "$work"
mkdir -p "$work"
echo
echo "=== Native ($(uname -m)) ==="
"$native/bench/import_bench" "$@" | tee "$work/native.txt"
"$native/bench/aol_bench"

echo
echo "=== Windows i686 under $(wine --version) ==="
(
  export WINEPREFIX="$root/build/import-bench-wineprefix"
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  # The prefix's server and services start with its first program and are busy for a few seconds:
  # they are started and left to settle before anything is timed.
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  sleep 3
  # The prefix is the benchmark's own, so the vault keys in it may be overwritten.
  wine "$win32/bench/import_bench.exe" --overwrite-vault "$@" | tr -d '\r' | tee "$work/wine.txt"
  wine "$win32/bench/aol_bench.exe"
  wineserver -k 2>/dev/null || true
)

# The reader under Wine against the native one, in this run.
reader_ms() { awk '$1 == "LoadNSBookmarks" { print $2; exit }' "$1"; }
awk -v n="$(reader_ms "$work/native.txt")" -v w="$(reader_ms "$work/wine.txt")" 'BEGIN {
  if (n == "" || w == "") exit
  r = w / n
  printf "\n  %-48s %10.2f x   %-14s %s\n", "reader under Wine / native", r, "<= 1.5 x", r <= 1.5 ? "PASS" : "MISS" }'

echo
echo "=== Another reader of the same file ==="
file="$work/bookmarks.html"
"$native/bench/import_bench" --write-firefox-file "$file"
printf '  %-48s %12s\n' "generated file" "$(stat -c %s "$file") bytes"
# Debian's own Python.
python=/usr/bin/python3
if [ -x "$python" ]; then
  "$python" - "$file" <<'PY'
import html.parser, statistics, sys, time
data = open(sys.argv[1], encoding="utf-8").read()
class Tokens(html.parser.HTMLParser):
    def handle_starttag(self, tag, attrs): pass
times = []
for _ in range(3):
    start = time.perf_counter()
    p = Tokens(convert_charrefs=False); p.feed(data); p.close()
    times.append((time.perf_counter() - start) * 1000)
ms = statistics.median(times)
print("  %-48s %9.1f ms   %.1f MB/s" % ("Python html.parser, tokenising only", ms, len(data.encode()) / 1e6 / (ms / 1000)))
PY
fi

echo
echo "=== Today's browsers' readers (Chrome Bookmarks, Firefox places.sqlite) ==="
build_benchmarks browser_bench browser_bench
echo "  native ($(uname -m)):"
"$native/bench/browser_bench"
echo "  Windows i686 under $(wine --version):"
(
  export WINEPREFIX="$root/build/import-bench-wineprefix"
  # shellcheck source=scripts/wine-env.sh
  source "$root/scripts/wine-env.sh"
  wine "$win32/bench/browser_bench.exe" | tr -d '\r'
  wineserver -k 2>/dev/null || true
)
