# Ctrl+Alt+B with the extension connected in Chromium and a DDE fake browser running: the chooser lists
# both, the browser named; each ticked choice adds its page. Then the time from the extension's action to
# the confirmation on screen beside a DDE capture's, each the median of five, written to the log.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../../connect/e2e/chromium_lib.sh"
trap 'stop_chromium; cleanup' EXIT

wine "$QL_FAKE_BROWSER" Netscape '"http://ns.example/page","NS page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Netscape up" wait-window "qlfakebrowser Netscape" 20000
start_vault
first_run "chooser-pass"
# The hide after a first run locks, and a locked vault holds no key to store a capture with: log in
# first, so that the hide (KeepPass on) leaves it unlocked.
kill_vault
start_vault
log_in "chooser-pass"
start_chromium
wait_chromium_vault || fail "the host did not connect"
base=$(sed -n 1p "$chromium_out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["base"])')

must "Hide" click frmMain btnHide
must "the vault hides" wait-hidden frmMain
xdotool key ctrl+alt+b
must "the chooser shows" wait-visible frmBoth 20000
check "Netscape's page" "http://ns.example/page" get-text frmBoth CheckBox1
check "Chromium's page, named" "Chromium: ${base}page.html" get-text frmBoth CheckBox4
check "no row for Internet Explorer" "0" visible frmBoth CheckBox2
must "tick Netscape" click frmBoth CheckBox1
must "tick Chromium" click frmBoth CheckBox4
must "OK" click frmBoth btnOK
check "first message" "http://ns.example/page has been added to your Quillory." message-text
must "dismiss it" answer ok
check "second message" "${base}page.html has been added to your Quillory." message-text
must "dismiss it" answer ok
check_sealed_values "$BOOKMARKS_KEY" Favorite 3

# Only one of the two ticked: only it is added.
chromium open other.html >/dev/null || fail "cannot open the other page"
kill "$fake" 2>/dev/null
wine "$QL_FAKE_BROWSER" Netscape '"http://ns.example/second","NS second"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Netscape again" wait-window "qlfakebrowser Netscape" 20000
xdotool key ctrl+alt+b
must "the chooser shows again" wait-visible frmBoth 20000
check "Chromium's other page" "Chromium: ${base}other.html" get-text frmBoth CheckBox4
must "tick Chromium only" click frmBoth CheckBox4
must "OK" click frmBoth btnOK
check "its message" "${base}other.html has been added to your Quillory." message-text
must "dismiss it" answer ok
must "no second message" no-message 1500
check_sealed_values "$BOOKMARKS_KEY" Favorite 4
ok "each choice of the chooser adds its page"

# The benchmark: the extension's action to the confirmation, beside Ctrl+Alt+B with one DDE browser (the
# extension connected, its tab on a page that is no web page, so only the DDE page is taken). Each run adds
# a new page. Both times include the driver's wait for the message box.
ms() { date +%s%N | cut -c1-13; }
ext_times=() dde_times=()
for i in 1 2 3 4 5; do
    chromium open "page.html?n=$i" >/dev/null || fail "cannot open page $i"
    t0=$(ms)
    echo add >&7
    check "confirmation $i" "${base}page.html?n=$i has been added to your Quillory." message-text
    t1=$(ms)
    must "dismiss" answer ok
    chromium_answer 30 >/dev/null || fail "no answer to the action $i"
    ext_times+=($((t1 - t0)))

    kill "$fake" 2>/dev/null
    wine "$QL_FAKE_BROWSER" Netscape "\"http://ns.example/bench$i\",\"Bench $i\"" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    fake=$!
    must "fake Netscape $i" wait-window "qlfakebrowser Netscape" 20000
    chromium open about:blank >/dev/null || fail "cannot open about:blank"
    t0=$(ms)
    xdotool key ctrl+alt+b
    check "DDE confirmation $i" "http://ns.example/bench$i has been added to your Quillory." message-text
    t1=$(ms)
    must "dismiss" answer ok
    dde_times+=($((t1 - t0)))
done
check_sealed_values "$BOOKMARKS_KEY" Favorite 14
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
ext=$(median "${ext_times[@]}") dde=$(median "${dde_times[@]}")
echo "bench: extension action to confirmation ${ext_times[*]} ms (median $ext); Ctrl+Alt+B over DDE ${dde_times[*]} ms (median $dde)"
((ext <= 2 * dde)) || fail "the extension's capture ($ext ms) takes more than twice a DDE capture ($dde ms)"
ok "the extension's capture is within twice a DDE capture ($ext ms against $dde ms)"
kill "$fake" 2>/dev/null
