#!/usr/bin/env bash
# Builds the fuzz targets natively with clang (libFuzzer, AddressSanitizer, UBSan) and runs each from its
# seed corpus for a share of the time given (30 s in all unless given in seconds): the AOL database
# (seeds in vault/import/fuzz_corpus/aol) and the bookmark file reader with its round trip through the
# writer (seeds in vault/import/fuzz_corpus/netscape).
# New inputs go to build/fuzz/corpus-<target>, not into the repository; a crash leaves its input in build/fuzz.
# Needs clang and libFuzzer: Debian's clang-14 and libclang-rt-14-dev.
#   scripts/fuzz.sh            30 seconds
#   scripts/fuzz.sh 600        ten minutes
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
build="$root/build/fuzz"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
cc="$(command -v clang-14 || command -v clang || true)"
[ -n "$cxx" ] && [ -n "$cc" ] || { echo "fuzz: clang is missing (apt-get install clang-14 libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DQL_TESTS=OFF -DQL_FUZZ=ON >/dev/null
cmake --build "$build" -j "${QL_JOBS:-4}" --target aol_database_fuzz netscape_bookmarks_fuzz >/dev/null

# The time split between the two targets; the build above is not counted.
aol_seconds=$(( (seconds + 1) / 2 ))
netscape_seconds=$(( seconds - aol_seconds > 0 ? seconds - aol_seconds : 1 ))
mkdir -p "$build/corpus-aol" "$build/corpus-netscape"
cd "$build"
# -timeout: one input must not take a second; -rss_limit_mb: the target keeps at most a few copies of its input.
echo "== AOL database: $aol_seconds s"
"$build/vault/import/aol_database_fuzz" -max_total_time="$aol_seconds" -timeout=1 -rss_limit_mb=1024 -max_len=70000 \
  -print_final_stats=1 "$build/corpus-aol" "$root/vault/import/fuzz_corpus/aol"
echo "== bookmark file: $netscape_seconds s"
"$build/vault/import/netscape_bookmarks_fuzz" -max_total_time="$netscape_seconds" -timeout=1 -rss_limit_mb=1024 \
  -max_len=8192 -print_final_stats=1 "$build/corpus-netscape" "$root/vault/import/fuzz_corpus/netscape"
