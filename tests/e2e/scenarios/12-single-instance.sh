# A second copy tells where the first one is and ends; the first runs on.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "single-pass"
first=$vault_pid
wine "$QL_VAULT" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
second=$!
check "the message" "Quillory is already running.  To access it, press your hot key (Control-Alt-P)." message-text 20000
must "dismiss it" answer ok
for ((i = 0; i < 100; i++)); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second copy did not end"
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second copy ended with exit code $status"
ok "the second copy ended with exit code 0"
kill -0 "$first" 2>/dev/null || fail "the first copy ended"
check "the first copy's window is still there" 1 visible frmMain
check "with its list" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks

# With another unhide key the message names that key.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v ActivateKey /d "Shift+Ctrl+F5" /f >/dev/null 2>&1
wine "$QL_VAULT" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
second=$!
check "the message names the key in force" \
    "Quillory is already running.  To access it, press your hot key (Shift-Control-F5)." message-text 20000
must "dismiss it" answer ok
wait "$second"
