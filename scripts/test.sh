#!/usr/bin/env bash
# Sets up what is missing, builds everything (warnings are errors), checks the format and runs
# clang-tidy, and runs every test: the native unit tests (with sanitizers), the same tests
# cross-built and run under Wine, and the end-to-end runs of the real programs under Wine and Xvfb.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" || exit 1
status=0

echo "== format check and clang-tidy"
"$root/scripts/lint.sh" || status=1

echo "== native unit tests"
(cd "$root/build/native" && QL_REQUIRE_EXPORT_CHECK=1 ctest --output-on-failure -j "$(nproc)") || status=1

echo "== fuzzing the AOL database reader (30 s)"
"$root/scripts/fuzz.sh" 30 >"$root/build/fuzz.log" 2>&1 || { tail -40 "$root/build/fuzz.log"; status=1; }

echo "== unit tests under Wine"
"$root/scripts/printer.sh" || { echo "test: the PDF printer could not be set up" >&2; status=1; }
export WINEPREFIX="$root/build/test-wineprefix"
source "$root/scripts/wine-env.sh"
(cd "$root/build/win32" && ctest --output-on-failure) || status=1
wineserver -k 2>/dev/null || true

if [ -x "$root/scripts/e2e.sh" ]; then
  echo "== end-to-end runs under Wine"
  QL_E2E_BUILD="$root/build/win32" "$root/scripts/e2e.sh" || status=1
fi
exit $status
