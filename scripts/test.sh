#!/usr/bin/env bash
# Sets up what is missing, builds everything (warnings are errors), checks the format and runs
# clang-tidy, and runs every test: the native unit tests (with sanitizers), the same tests
# cross-built and run under Wine, and the end-to-end runs of the real programs under Wine and Xvfb
# (side by side: scripts/e2e.sh, QL_E2E_JOBS). Each step says how long it took.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
status=0
step_start=$SECONDS
step() {
  echo "== $1"
  step_start=$SECONDS
}
took() { echo "   ($((SECONDS - step_start)) s)"; }

step "setup and build"
"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" || exit 1
took

step "format check and clang-tidy"
"$root/scripts/lint.sh" || status=1
took

step "native unit tests"
(cd "$root/build/native" && QL_REQUIRE_EXPORT_CHECK=1 ctest --output-on-failure -j "$(nproc)") || status=1
took

step "fuzzing the AOL database, bookmark file and Chromium bookmarks readers (30 s)"
"$root/scripts/fuzz.sh" 30 >"$root/build/fuzz.log" 2>&1 || { tail -40 "$root/build/fuzz.log"; status=1; }
took

step "unit tests under Wine"
"$root/scripts/printer.sh" || { echo "test: the PDF printer could not be set up" >&2; status=1; }
export WINEPREFIX="$root/build/test-wineprefix"
source "$root/scripts/wine-env.sh"
# The test programs run side by side under one server, kept running (-p) so that each does not start
# its own; the prefix's services start first, from a program without pipes, since the first program
# of a server passes its standard handles on to them and ctest would wait on those for good. Each
# program uses registry keys and files of its own. The window views' tests fail (windows that cannot be
# made) while other programs start beside them, so they run alone afterwards.
alone='^win32_views_test$'
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
(cd "$root/build/win32" && ctest --output-on-failure -j "${QL_WINE_TEST_JOBS:-$(nproc)}" -E "$alone" &&
  ctest --output-on-failure -R "$alone") || status=1
wineserver -k 2>/dev/null || true
took

if [ -x "$root/scripts/e2e.sh" ]; then
  step "end-to-end runs under Wine"
  QL_E2E_BUILD="$root/build/win32" "$root/scripts/e2e.sh" || status=1
  took
fi
echo "== all steps: $SECONDS s"
exit $status
