#!/usr/bin/env bash
# The format check over every C++ file and clang-tidy over the portable code of every folder of the
# programs (setup/ and uninstall/ too; not the Win32 backends, which clang-tidy cannot see without the
# cross headers, nor tests and benchmarks). Needs build/native's compile_commands.json.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
status=0

echo "== clang-format"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "lint: clang-format would change the files above (run: clang-format -i \$(git ls-files '*.cpp' '*.h'))" >&2
  status=1
fi

echo "== clang-tidy (portable code)"
[ -f build/native/compile_commands.json ] || { echo "lint: build/native is not configured" >&2; exit 1; }
# Every source file of the native build in every folder of the programs' code; not the tests, the
# benchmarks and the test programs (tests/), nor what the build itself fetched or made.
portable='^'"$root"'/(?!build/|bench/|tests/)([a-z_]+/)*(?![a-z0-9_]*_test\.cpp$)[a-z0-9_]+\.cpp$'
# The compile commands are GCC's: clang ignores the warning options it does not know.
out=$(run-clang-tidy -p build/native -quiet -extra-arg=-Wno-unknown-warning-option "$portable" 2>&1)
if grep -E 'warning:|error:' <<<"$out"; then
  echo "lint: clang-tidy found the problems above" >&2
  status=1
fi
exit $status
