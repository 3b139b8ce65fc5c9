# A bookmark file replaced over and over through the vault's own file replacement (qlreplacekill.exe),
# killed hard (SIGKILL, no chance to clean up) at a random moment, 25 times: after each kill the file,
# read as the vault reads it, is one generation whole, never missing, empty or torn.
source "$(dirname "$0")/../lib.sh"

[ -f "${QL_REPLACE_KILL:-}" ] || fail "no qlreplacekill.exe (QL_REPLACE_KILL)"
dir="$WINEPREFIX/drive_c/Kill Test"
out="$WINEPREFIX/drive_c/loop.out"
mkdir -p "$dir"
# The prefix's server stays up between the trials (scripts/e2e.sh ends it): a program started while a
# server whose last program was killed shuts down can fail to start at all.
wineserver -p >/dev/null 2>&1 </dev/null
file='C:\Kill Test\bookmarks.html'
trials=25
left=""
for ((t = 1; t <= trials; t++)); do
    # After the first, each start checks first what the last kill left, then replaces in a loop.
    mode=next
    ((t == 1)) && mode=loop
    wine "$QL_REPLACE_KILL" $mode "$file" >"$out" 2>&1 </dev/null &
    pid=$!
    for ((i = 0; i < 600; i++)); do
        grep -q '^ready' "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if ((t > 1)); then
        got=$(head -n1 "$out")
        # Its first line can still be on its way when the wait above saw the process end or time run out.
        for ((i = 0; i < 100; i++)); do
            [ -n "$got" ] && break
            sleep 0.05
            got=$(head -n1 "$out")
        done
        if [[ "$got" != whole* ]]; then
            [ -n "$got" ] || got="no answer yet [$(tr '\n' ' ' <"$out")], the wait ended after $i tries"
            kill -0 "$pid" 2>/dev/null || { wait "$pid"; got+=" (exit status $?: $(cat "$out"))"; }
            fail "trial $((t - 1)): the file is not whole after the kill: $got (left by the kill: $left)"
        fi
        ok "trial $((t - 1)): $got (left by the kill: $left)"
    fi
    grep -q '^ready' "$out" || fail "trial $t: the loop did not start: $(cat "$out")"
    # 0 to 0.8 s into the loop: dozens of replacements, the kill landing anywhere among their steps.
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32768 * 0.8 }')"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    kill -0 "$pid" 2>/dev/null && fail "trial $t: the loop outlived its kill"
    left=$(ls "$dir" | tr '\n' ' ')
done
got=$(timeout 60 wine "$QL_REPLACE_KILL" check "$file" 2>&1 </dev/null) ||
    fail "trial $trials: the file is not whole after the kill: $got (left by the kill: $left)"
ok "trial $trials: $got (left by the kill: $left)"
