#!/usr/bin/env bash
# Sets up what is missing, builds everything (warnings are errors), checks the format and runs
# clang-tidy, and runs every test: the native unit tests (with sanitizers), a 30-second fuzz run, the
# same unit tests cross-built and run under Wine, and the end-to-end runs of the real programs under
# Wine and Xvfb (side by side: scripts/e2e.sh, QL_E2E_JOBS).
#
# The steps overlap. The trees are built side by side (scripts/build.sh), and each tree's steps start
# as soon as it is built: the 32-bit Windows tree's Wine unit tests and end-to-end runs (their prefixes,
# servers and displays are their own), the native tree's unit tests and the lint, the fuzz tree's run.
# The lint goes at a lower priority. Each step's output goes to build/test-logs/NAME.log
# (the end-to-end runs' lines are also printed as they come); at the end each step says how long it
# took, a failed step's output is printed, and the failures are listed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logs="$root/build/test-logs"
status=0
failures=()
failed() {
  failures+=("$1")
  status=1
}

echo "== setup"
"$root/scripts/setup.sh" || exit 1
rm -rf "$logs"
mkdir -p "$logs"
start_all=$SECONDS

# start NAME NICENESS CMD...: runs CMD (a program or a function) in the background at that niceness,
# its output in NAME.log, its exit code in NAME.rc and its time in NAME.time.
names=()
declare -A titles=()
start() {
  local name=$1 niceness=$2
  shift 2
  names+=("$name")
  (
    begun=$SECONDS
    [ "$niceness" = 0 ] || renice -n "$niceness" -p "$BASHPID" >/dev/null
    "$@" >"$logs/$name.log" 2>&1 </dev/null
    echo $? >"$logs/$name.rc"
    echo $((SECONDS - begun)) >"$logs/$name.time"
  ) &
}
# built TREE: waits until scripts/build.sh has built the tree; fails when it could not.
built() {
  while [ ! -f "$logs/built/$1" ]; do
    if ! kill -0 "$build_pid" 2>/dev/null; then
      [ -f "$logs/built/$1" ] && break
      return 1
    fi
    sleep 1
  done
  [ "$(cat "$logs/built/$1")" = 0 ]
}

titles[build]="build (native, 32- and 64-bit Windows and the fuzz targets, side by side)"
names+=(build)
(
  begun=$SECONDS
  QL_BUILD_FUZZ=1 QL_BUILT_DIR="$logs/built" "$root/scripts/build.sh" >"$logs/build.log" 2>&1 </dev/null
  echo $? >"$logs/build.rc"
  echo $((SECONDS - begun)) >"$logs/build.time"
) &
build_pid=$!

# The Wine unit tests: the test programs run side by side under one server, kept running (-p) so that
# each does not start its own; the prefix's services start first, from a program without pipes, since
# the first program of a server passes its standard handles on to them and ctest would wait on those
# for good. Each program uses registry keys and files of its own. The window views' tests fail (windows
# that cannot be made) while other programs start beside them, so they run alone afterwards.
wine_unit_tests() {
  "$root/scripts/printer.sh" || { echo "test: the PDF printer could not be set up" >&2; return 1; }
  export WINEPREFIX="$root/build/test-wineprefix"
  source "$root/scripts/wine-env.sh"
  local alone='^win32_views_test$' rc=0
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1
  (cd "$root/build/win32" && ctest --output-on-failure -j "${QL_WINE_TEST_JOBS:-$(nproc)}" -E "$alone" &&
    ctest --output-on-failure -R "$alone") || rc=1
  wineserver -k 2>/dev/null || true
  return $rc
}
native_unit_tests() { cd "$root/build/native" && QL_REQUIRE_EXPORT_CHECK=1 ctest --output-on-failure -j "$(nproc)"; }
e2e_runs() { QL_E2E_BUILD="$root/build/win32" "$root/scripts/e2e.sh"; }

titles[wine]="unit tests under Wine"
titles[e2e]="end-to-end runs under Wine"
titles[native]="native unit tests"
titles[lint]="format check and clang-tidy"
titles[fuzz]="fuzzing the AOL database, bookmark file and Chromium bookmarks readers (30 s)"
if built win32; then
  start wine 0 wine_unit_tests
  if [ -x "$root/scripts/e2e.sh" ]; then
    echo "== end-to-end runs under Wine (their lines as they come)"
    start e2e 0 e2e_runs
    tail -n +1 -f "$logs/e2e.log" --pid=$! &
  fi
fi
if built native; then
  start native 0 native_unit_tests
  # The format check and clang-tidy need only the native tree's compile commands.
  start lint 10 "$root/scripts/lint.sh"
fi
built fuzz && start fuzz 0 "$root/scripts/fuzz.sh" 30
wait

for name in "${names[@]}"; do
  echo "== ${titles[$name]}"
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  case $name in
  build) grep '^build: ' "$logs/build.log" ;;
  native | wine) grep -E '^([0-9]+% tests passed|The following tests FAILED| +[0-9]+ - )' "$logs/$name.log" ;;
  e2e) tail -n 1 "$logs/e2e.log" ;;
  esac
  if [ "$rc" != 0 ]; then
    [ "$name" = e2e ] || tail -n 80 "$logs/$name.log"
    echo "   failed (exit $rc; the whole output in build/test-logs/$name.log)"
    failed "${titles[$name]}"
  fi
  echo "   ($(cat "$logs/$name.time" 2>/dev/null || echo '?') s)"
done
for tree in native win32 fuzz; do
  [ -f "$logs/built/$tree" ] || failed "no tests of the $tree tree: it was not built"
done
echo "== all steps: $((SECONDS - start_all)) s after the setup, $SECONDS s in all"
if [ $status -ne 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
