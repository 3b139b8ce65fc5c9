#!/usr/bin/env bash
# Builds the fuzz targets natively with clang (libFuzzer, AddressSanitizer, UBSan) and runs each from its
# seed corpus for a share of the time given (30 s in all unless given in seconds): the AOL database
# (seeds in vault/import/fuzz_corpus/aol), the bookmark file reader with its round trip through the
# writer (fuzz_corpus/netscape) and the Chromium browsers' bookmarks JSON (fuzz_corpus/chromium).
# New inputs go to build/fuzz/corpus-<target>, not into the repository; a crash leaves its input in build/fuzz.
# Needs clang and libFuzzer: Debian's clang-14 and libclang-rt-14-dev.
#   scripts/fuzz.sh               30 seconds
#   scripts/fuzz.sh 600           ten minutes
#   scripts/fuzz.sh --build-only  builds the targets, runs nothing (scripts/build.sh with QL_BUILD_FUZZ=1)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds="${1:-30}"
build="$root/build/fuzz"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
cc="$(command -v clang-14 || command -v clang || true)"
[ -n "$cxx" ] && [ -n "$cc" ] || { echo "fuzz: clang is missing (apt-get install clang-14 libclang-rt-14-dev)" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" \
  -DCMAKE_CXX_COMPILER="$cxx" -DQL_TESTS=OFF -DQL_FUZZ=ON >/dev/null
# Up to date when scripts/build.sh built them beside the other trees: then this takes a moment.
if [ $build_only = 1 ]; then
  cmake --build "$build" -j "${QL_JOBS:-4}" --target aol_database_fuzz netscape_bookmarks_fuzz chromium_bookmarks_fuzz
  exit
fi
cmake --build "$build" -j "${QL_JOBS:-4}" --target aol_database_fuzz netscape_bookmarks_fuzz chromium_bookmarks_fuzz \
  >/dev/null

# fuzz NAME TARGET CORPUS MAX_LEN TIMEOUT: one target for its share of the time; the build above is not counted.
share=$(( seconds / 4 > 0 ? seconds / 4 : 1 ))
fuzz() {
  echo "== $1: $share s"
  mkdir -p "$build/corpus-$3"
  # -timeout: one input must not take that long; -rss_limit_mb: a target keeps at most a few copies of its input.
  "$build/vault/import/$2" -max_total_time="$share" -timeout="$5" -rss_limit_mb=1024 -max_len="$4" \
    -print_final_stats=1 "$build/corpus-$3" "$root/vault/import/fuzz_corpus/$3"
}
cd "$build"
fuzz "AOL database" aol_database_fuzz aol 70000 1
fuzz "bookmark file" netscape_bookmarks_fuzz netscape 8192 1
fuzz "Chromium bookmarks" chromium_bookmarks_fuzz chromium 65536 2
cmake --build "$build" -j "${QL_JOBS:-4}" --target host_messages_fuzz >/dev/null && echo "== browser host messages: $share s" && mkdir -p corpus-host && "$build/connect/host_messages_fuzz" -max_total_time="$share" -timeout=2 -rss_limit_mb=1024 -max_len=65536 -print_final_stats=1 corpus-host "$root/connect/fuzz_corpus"
