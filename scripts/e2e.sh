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
cmake --build "$build" --target qldriver qlfixture qlvault qlfakebrowser qlfakeaol qlsetup unql qlreplacekill \
  qlplanted_winspool_drv qlplanted_bcrypt_dll >/dev/null || {
  echo "e2e: build failed" >&2
  exit 1
}
export QL_DRIVER="$build/tests/e2e/qldriver.exe"
export QL_FIXTURE="$build/tests/e2e/qlfixture.exe"
export QL_VAULT="$build/vault/ui/win32/qlvault.exe"
export QL_FAKE_BROWSER="$build/tests/fakes/qlfakebrowser.exe"
export QL_FAKE_AOL="$build/tests/fakes/qlfakeaol.exe"
export QL_SETUP="$build/setup/qlsetup.exe" QL_UNQL="$build/uninstall/unql.exe"
export QL_REPLACE_KILL="$build/platform/qlreplacekill.exe"

# The base prefix, made once: a virtual desktop of 1024 x 768 named Quillory for every program of the
# prefix (so the driver shares the vault's desktop), and no crash dialog (a crash prints a backtrace).
# It is made under another name and renamed when complete, so that no run copies a half-made one, and
# made again when Wine changes (a prefix of another Wine would update itself, in place, in every copy).
wine_stamp="$(wine --version 2>/dev/null) $(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"
if [ ! -f "$base/.ql-e2e-ready" ] || [ "$(cat "$base/.ql-e2e-ready")" != "$wine_stamp" ]; then
  rm -rf "$base" "$base.making"
  (
    export WINEPREFIX="$base.making"
    source "$root/scripts/wine-env.sh"
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Quillory /f
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quillory /d 1024x768 /f
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    wineserver -w
  ) >/dev/null 2>&1 9>&-
  [ -f "$base.making/system.reg" ] || { echo "e2e: cannot make the Wine prefix $base" >&2; exit 1; }
  printf '%s' "$wine_stamp" >"$base.making/.ql-e2e-ready"
  mv "$base.making" "$base"
fi

# fresh_prefix NAME: a copy of the base prefix, with no server of an earlier run left on it. Where the
# file system shares blocks between copies the whole prefix is copied that way. Elsewhere the system's
# program files (system32, syswow64 and winsxs: about nine tenths of the prefix), which no run writes
# (Wine rewrites them only when it updates a prefix, and the base is made again for another Wine), are
# hard links into the base, and the rest is copied.
shared_dirs=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
if cp --reflink=always "$base/system.reg" "$base/.ql-reflink-probe" 2>/dev/null; then reflink=1; else reflink=0; fi
rm -f "$base/.ql-reflink-probe"
fresh_prefix() {
  local prefix="$root/build/e2e-prefix-run-$1" d excludes=()
  [ -d "$prefix" ] && end_prefix "$prefix"
  rm -rf "$prefix"
  if [ $reflink = 1 ]; then
    cp -a --reflink=always "$base" "$prefix" || return 1
  else
    mkdir -p "$prefix" || return 1
    for d in "${shared_dirs[@]}"; do excludes+=("--exclude=./$d"); done
    tar -C "$base" "${excludes[@]}" -cf - . | tar -C "$prefix" -xf - || return 1
    for d in "${shared_dirs[@]}"; do
      if [ -d "$base/$d" ]; then cp -al "$base/$d" "$prefix/$d" || return 1; fi
    done
  fi
  # Wine links the user's Desktop and documents folders to HOME: each run gets a home of its own, so
  # that runs side by side never see each other's files there.
  mkdir -p "$prefix/home"
  for link in "$prefix"/drive_c/users/*/*; do
    [ -L "$link" ] && ln -sfn "$prefix/home" "$link"
  done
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

# with_display CMD...: runs CMD with DISPLAY on an Xvfb server of its own. The server picks a free
# display number itself (-displayfd), so that servers started side by side never try the same one, as
# xvfb-run -a's guesses do; it ends with CMD.
with_display() {
  local dir xpid num="" rc i
  dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xpid=$!
  for ((i = 0; i < 300; i++)); do
    num=$(head -n1 "$dir/display" 2>/dev/null)
    [ -n "$num" ] && break
    kill -0 $xpid 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$num" ]; then
    echo "FAIL: Xvfb did not start: $(tail -3 "$dir/xvfb.log")"
    kill $xpid 2>/dev/null
    rm -rf "$dir"
    return 1
  fi
  DISPLAY=":$num" "$@"
  rc=$?
  kill $xpid 2>/dev/null
  wait $xpid 2>/dev/null
  rm -rf "$dir"
  return $rc
}

# run_in_prefix NAME SCRIPT LOG: runs a bash script on a display of its own in a fresh prefix, then
# ends that prefix's server (and with it whatever the script left running there).
run_in_prefix() {
  local name=$1 script=$2 log=$3 prefix rc
  prefix=$(fresh_prefix "$name") || { echo "FAIL: cannot copy the base prefix" >"$log"; return 1; }
  (
    export WINEPREFIX="$prefix" QL_VAULT_LOG="$log.vault" QL_WINE_HOME="$prefix/home"
    source "$root/scripts/wine-env.sh"
    : >"$QL_VAULT_LOG"
    with_display timeout -k 10 "$limit" bash "$script"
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

# run_scenario SCRIPT: one scenario and its verdict, a line "PASS name (s)" or "FAIL name: reason (s)";
# its output stays in build/e2e-logs/NAME.log (and what the vault printed in NAME.log.vault).
run_scenario() {
  local script=$1 name log start rc reason
  name=$(basename "$script" .sh)
  log="$logs/$name.log"
  if [ ! -f "$script" ]; then
    echo "FAIL $name (no such scenario)"
    return 1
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
  else
    reason=$(grep -m1 '^FAIL: ' "$log" | cut -c7-)
    grep -q 'wineserver crashed' "$log.vault" 2>/dev/null && reason+=" [wineserver crashed]"
    grep -q '^wine: Unhandled' "$log.vault" 2>/dev/null && reason+=" [qlvault.exe crashed]"
    echo "FAIL $name: ${reason:-see $log} ($(($(date +%s) - start)) s)"
  fi
  return $rc
}

# Scenarios run side by side, each in its own prefix and on its own display, QL_E2E_JOBS at once. Most
# of a scenario's time is waiting for windows, so two a core suits a small machine; more than eight at
# once gains little and makes the timing of a loaded machine's windows the test. The longest ones of
# the last run start first, so that the run is not left waiting for one long scenario at its end.
cores=$(nproc 2>/dev/null || echo 2)
jobs_default=$((cores * 2))
((jobs_default > 8)) && jobs_default=8
((jobs_default < 2)) && jobs_default=2
jobs=${QL_E2E_JOBS:-$jobs_default}
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "e2e: QL_E2E_JOBS must be a positive number, not \"$jobs\"" >&2; exit 2; }
times="$logs/.durations"
if [ -f "$times" ] && [ ${#scenarios[@]} -gt 1 ]; then
  mapfile -t scenarios < <(
    for script in "${scenarios[@]}"; do
      name=$(basename "$script" .sh)
      t=$(awk -v n="$name" '$1 == n { print $2 }' "$times")
      printf '%s\t%s\n' "${t:-1000000}" "$script" # a new scenario first: its length is unknown
    done | sort -t$'\t' -k1,1nr -k2,2 | cut -f2
  )
fi

results="$logs/.results"
rm -rf "$results"
mkdir -p "$results"
echo "e2e: ${#scenarios[@]} scenarios, $jobs at once"
run_start=$(date +%s)
declare -A running=()
for script in "${scenarios[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait -n -p done_pid
    unset "running[$done_pid]"
  done
  name=$(basename "$script" .sh)
  (
    line_start=$(date +%s)
    run_scenario "$script" >"$results/$name"
    rc=$?
    printf '%s %s\n' "$name" "$(($(date +%s) - line_start))" >"$results/$name.time"
    cat "$results/$name"
    exit $rc
  ) &
  running[$!]=1
done
wait

passed=0 failed=0 failures=()
for script in "${scenarios[@]}"; do
  name=$(basename "$script" .sh)
  line=$(cat "$results/$name" 2>/dev/null)
  if [[ "$line" == PASS* ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("${line:-FAIL $name: no verdict}")
  fi
done
# The durations of this run, for the order of the next; those of the scenarios not run are kept.
{
  cat "$results"/*.time 2>/dev/null
  if [ -f "$times" ]; then
    awk 'NR == FNR { seen[$1] = 1; next } !($1 in seen)' <(cat "$results"/*.time 2>/dev/null) "$times"
  fi
} | sort >"$times.new"
mv "$times.new" "$times"
echo "$passed passed, $failed failed in $(($(date +%s) - run_start)) s (logs in $logs)"
if [ "$failed" -gt 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
[ "$failed" -eq 0 ]
