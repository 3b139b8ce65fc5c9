#!/usr/bin/env bash
# Sets up what is missing, builds everything (warnings are errors), checks the format and runs
# clang-tidy, and runs every test: the native unit tests (with sanitizers), a 30-second fuzz run, the
# same unit tests cross-built and run under Wine, and the end-to-end runs of the real programs under
# Wine and Xvfb (side by side: scripts/e2e.sh, QL_E2E_JOBS).
#
# After the build the steps overlap: the lint and the fuzz run go on in the background at a lower
# priority while the tests run, and the Wine unit tests run beside the end-to-end runs (their prefix,
# server and display are their own). A background step's output goes to build/test-logs/NAME.log and
# is printed when the step fails; every step says how long it took, and the failures are listed at the end.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
logs="$root/build/test-logs"
status=0
failures=()
step_start=$SECONDS
step() {
  echo "== $1"
  step_start=$SECONDS
}
took() { echo "   ($((SECONDS - step_start)) s)"; }
failed() {
  failures+=("$1")
  status=1
}

step "setup and build (the fuzz targets beside the trees)"
"$root/scripts/setup.sh" || exit 1
QL_BUILD_FUZZ=1 "$root/scripts/build.sh" || exit 1
took
rm -rf "$logs"
mkdir -p "$logs"

# background NAME TITLE CMD...: runs CMD beside the steps that follow, niced, its output in NAME.log,
# its exit code in NAME.rc and its time in NAME.time; finish_background prints them.
background_names=()
declare -A background_titles=()
background() {
  local name=$1 title=$2
  shift 2
  background_names+=("$name")
  background_titles[$name]=$title
  (
    start=$SECONDS
    nice -n 10 "$@" >"$logs/$name.log" 2>&1 </dev/null
    echo $? >"$logs/$name.rc"
    echo $((SECONDS - start)) >"$logs/$name.time"
  ) &
}
finish_background() {
  local name rc
  wait
  for name in "${background_names[@]}"; do
    rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
    echo "== ${background_titles[$name]} (beside the other steps)"
    if [ "$rc" != 0 ]; then
      tail -60 "$logs/$name.log"
      echo "   failed (exit $rc; the whole output in build/test-logs/$name.log)"
      failed "${background_titles[$name]}"
    fi
    echo "   ($(cat "$logs/$name.time" 2>/dev/null || echo '?') s)"
  done
}

# The format check and clang-tidy need only the native tree's compile commands; the fuzz targets are built.
background lint "format check and clang-tidy" "$root/scripts/lint.sh"
background fuzz "fuzzing the AOL database, bookmark file and Chromium bookmarks readers (30 s)" \
  "$root/scripts/fuzz.sh" 30

step "native unit tests"
(cd "$root/build/native" && QL_REQUIRE_EXPORT_CHECK=1 ctest --output-on-failure -j "$(nproc)") ||
  failed "native unit tests"
took

# The Wine unit tests, in a subshell of their own (their prefix and server are not the end-to-end runs').
# The test programs run side by side under one server, kept running (-p) so that each does not start
# its own; the prefix's services start first, from a program without pipes, since the first program
# of a server passes its standard handles on to them and ctest would wait on those for good. Each
# program uses registry keys and files of its own. The window views' tests fail (windows that cannot be
# made) while other programs start beside them, so they run alone afterwards.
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
step "unit tests under Wine, beside the end-to-end runs"
wine_start=$SECONDS
(
  wine_unit_tests >"$logs/wine.log" 2>&1 </dev/null
  echo $? >"$logs/wine.rc"
  echo $((SECONDS - wine_start)) >"$logs/wine.time"
) &
wine_pid=$!

if [ -x "$root/scripts/e2e.sh" ]; then
  echo "== end-to-end runs under Wine"
  QL_E2E_BUILD="$root/build/win32" "$root/scripts/e2e.sh" || failed "end-to-end runs"
  took
fi

wait $wine_pid
echo "== unit tests under Wine"
grep -E '^(100% tests passed|[0-9]+% tests passed|The following tests FAILED| +[0-9]+ - )' "$logs/wine.log"
if [ "$(cat "$logs/wine.rc" 2>/dev/null)" != 0 ]; then
  cat "$logs/wine.log"
  echo "   failed (the whole output in build/test-logs/wine.log)"
  failed "unit tests under Wine"
fi
echo "   ($(cat "$logs/wine.time" 2>/dev/null || echo '?') s)"

finish_background
echo "== all steps: $SECONDS s"
if [ $status -ne 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
exit $status
