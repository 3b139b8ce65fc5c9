#!/usr/bin/env bash
# Builds the AOL database's fuzz target natively with clang (libFuzzer, AddressSanitizer, UBSan) and runs it
# from the seed corpus in vault/import/fuzz_corpus/aol for a short while (30 s unless given in seconds).
# New inputs go to build/fuzz/corpus-aol, not into the repository; a crash leaves its input in build/fuzz.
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
cmake --build "$build" -j 8 --target aol_database_fuzz >/dev/null

mkdir -p "$build/corpus-aol"
cd "$build"
# -timeout: one input must not take a second; -rss_limit_mb: the target keeps at most a few copies of its input.
"$build/vault/import/aol_database_fuzz" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 -max_len=70000 \
  -print_final_stats=1 "$build/corpus-aol" "$root/vault/import/fuzz_corpus/aol"

# The Chromium browsers' bookmarks JSON (Bookmarks and Local State), for as long again, from the seeds in
# vault/import/fuzz_corpus/chromium; new inputs go to build/fuzz/corpus-chromium.
cmake --build "$build" -j 4 --target chromium_bookmarks_fuzz >/dev/null
mkdir -p "$build/corpus-chromium"
"$build/vault/import/chromium_bookmarks_fuzz" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=1024 -max_len=65536 \
  -print_final_stats=1 "$build/corpus-chromium" "$root/vault/import/fuzz_corpus/chromium"
