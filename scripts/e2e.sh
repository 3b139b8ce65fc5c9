#!/usr/bin/env bash
# End-to-end scenarios: the real qlvault.exe under Wine and Xvfb, driven by tests/e2e/qldriver.exe.
#
#   scripts/e2e.sh [scenario...]     run all scenarios of tests/e2e/scenarios, or those named (e.g. 03-login)
#   scripts/e2e.sh --screenshots     write docs/screenshots/*.png (see tests/e2e/screenshots.sh)
#
# QL_E2E_BUILD is the 32-bit Windows build tree (default build/e2e-win32, configured here when missing).
# Each scenario runs in a fresh copy of a prepared Wine prefix, under its own xvfb-run, within a time limit.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QL_E2E_BUILD:-build/e2e-win32}"
[[ "$build" = /* ]] || build="$root/$build"
limit="${QL_E2E_TIMEOUT:-300}"
logs="$root/build/e2e-logs"
base="$root/build/e2e-prefix-base"
mkdir -p "$logs"
# One run at a time: runs share the prefixes and logs.
exec 9>"$logs/.lock"
if ! flock -n 9; then
  echo "e2e: waiting for another run to finish" >&2
  flock 9
fi

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null || exit 1
fi
cmake --build "$build" --target qldriver qlfixture qlvault qlfakebrowser qlfakeaol qlsetup unql >/dev/null || {
  echo "e2e: build failed" >&2
  exit 1
}
export QL_DRIVER="$build/tests/e2e/qldriver.exe"
export QL_FIXTURE="$build/tests/e2e/qlfixture.exe"
export QL_VAULT="$build/vault/ui/win32/qlvault.exe"
export QL_FAKE_BROWSER="$build/tests/fakes/qlfakebrowser.exe"
export QL_FAKE_AOL="$build/tests/fakes/qlfakeaol.exe"
export QL_SETUP="$build/setup/qlsetup.exe" QL_UNQL="$build/uninstall/unql.exe"

# The base prefix, made once: a virtual desktop of 1024 x 768 named Quillory for every program of the
# prefix (so the driver shares the vault's desktop), and no crash dialog (a crash prints a backtrace).
if [ ! -f "$base/.ql-e2e-ready" ]; then
  rm -rf "$base"
  (
    export WINEPREFIX="$base"
    source "$root/scripts/wine-env.sh"
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quillory /f
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quillory /d 1024x768 /f
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wineserver -w
  ) >/dev/null 2>&1 9>&-
  [ -f "$base/system.reg" ] || { echo "e2e: cannot make the Wine prefix $base" >&2; exit 1; }
  touch "$base/.ql-e2e-ready"
fi

# fresh_prefix NAME: a copy of the base prefix, with no server of an earlier run left on it.
fresh_prefix() {
  local prefix="$root/build/e2e-prefix-run-$1"
  [ -d "$prefix" ] && end_prefix "$prefix"
  rm -rf "$prefix"
  cp -a "$base" "$prefix"
  echo "$prefix"
}

# end_prefix PREFIX: ends the prefix's server and with it its programs. When the server crashed, its
# programs stay behind; they are found by their WINEPREFIX and ended by process id.
end_prefix() {
  local p pids=""
  WINEPREFIX="$1" wineserver -k 2>/dev/null 9>&-
  WINEPREFIX="$1" wineserver -w 2>/dev/null 9>&-
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$1" && pids+=" ${p#/proc/}"
  done
  [ -n "$pids" ] && kill -9 $pids 2>/dev/null
  # A prefix is over a gigabyte: each goes when its run is done (the logs stay).
  rm -rf "$1"
  return 0
}

# run_in_prefix NAME SCRIPT LOG: runs a bash script under xvfb-run in a fresh prefix, then ends that
# prefix's server (and with it whatever the script left running there).
run_in_prefix() {
  local name=$1 script=$2 log=$3 prefix rc
  prefix=$(fresh_prefix "$name")
  (
    export WINEPREFIX="$prefix" QL_VAULT_LOG="$log.vault"
    source "$root/scripts/wine-env.sh"
    : >"$QL_VAULT_LOG"
    timeout -k 10 "$limit" xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$script"
  ) >"$log" 2>&1 9>&-
  rc=$?
  [ $rc -eq 124 ] && echo "FAIL: timed out after $limit s" >>"$log"
  end_prefix "$prefix"
  return $rc
}


if [ "${1:-}" == "--screenshots" ]; then
  mkdir -p "$root/docs/screenshots"
  export QL_SHOTS="$root/docs/screenshots"
  if run_in_prefix screenshots "$root/tests/e2e/screenshots.sh" "$logs/screenshots.log"; then
    echo "screenshots written to docs/screenshots"
    exit 0
  fi
  echo "screenshots failed; see $logs/screenshots.log" >&2
  exit 1
fi

scenarios=()
if [ $# -gt 0 ]; then
  for name in "$@"; do scenarios+=("$root/tests/e2e/scenarios/${name%.sh}.sh"); done
else
  scenarios=("$root"/tests/e2e/scenarios/*.sh)
fi

passed=0 failed=0
for script in "${scenarios[@]}"; do
  name=$(basename "$script" .sh)
  log="$logs/$name.log"
  if [ ! -f "$script" ]; then
    echo "FAIL $name (no such scenario)"
    failed=$((failed + 1))
    continue
  fi
  start=$(date +%s)
  run_in_prefix "$name" "$script" "$log"
  rc=$?
  # A crash anywhere in the run fails it, even where the scenario did not look.
  if [ $rc -eq 0 ] && grep -q -e '^wine: Unhandled' -e 'wineserver crashed' "$log.vault"; then
    echo "FAIL: a crash during the run: $(grep -m1 -e '^wine: Unhandled' -e 'wineserver crashed' "$log.vault")" >>"$log"
    rc=1
  fi
  if [ $rc -eq 0 ]; then
    echo "PASS $name ($(($(date +%s) - start)) s)"
    passed=$((passed + 1))
  else
    reason=$(grep -m1 '^FAIL: ' "$log" | cut -c7-)
    grep -q 'wineserver crashed' "$log.vault" 2>/dev/null && reason+=" [wineserver crashed]"
    grep -q '^wine: Unhandled' "$log.vault" 2>/dev/null && reason+=" [qlvault.exe crashed]"
    echo "FAIL $name: ${reason:-see $log} ($(($(date +%s) - start)) s)"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
