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
# Files found clean before, unchanged as the compiler sees them, are not checked again
# (scripts/tidy_cache.py); the record goes with build/native.
cache=build/native/.ql-tidy-clean todo=build/native/.ql-tidy-todo
python3 scripts/tidy_cache.py todo "$root" "$portable" "$cache" >"$todo" || exit 1
echo "$(wc -l <"$todo") files to check, the others found clean before"
if [ -s "$todo" ]; then
  # Exactly the files to check, as one pattern.
  only='^('$(cut -f2 "$todo" | python3 -c 'import re, sys; print("|".join(re.escape(l.strip()) for l in sys.stdin))')')$'
  # The compile commands are GCC's: clang ignores the warning options it does not know.
  out=$(run-clang-tidy -p build/native -quiet -extra-arg=-Wno-unknown-warning-option "$only" 2>&1)
  printf '%s\n' "$out" >build/native/.ql-tidy-output
  python3 scripts/tidy_cache.py clean "$cache" "$todo" build/native/.ql-tidy-output
  if grep -E 'warning:|error:' <<<"$out"; then
    echo "lint: clang-tidy found the problems above" >&2
    status=1
  fi
fi
exit $status
