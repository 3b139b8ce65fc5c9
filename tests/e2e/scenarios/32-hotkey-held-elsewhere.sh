# The unhide key held by another program: started hidden without a tray icon, the vault names the key
# and shows its icon for that run (the stored "Icon" setting stays as it was); the icon opens the vault.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "held-pass"
sleep 1
kill_vault

wine "$QL_DRIVER" hold-hotkey 0x50 120000 >>"$QL_VAULT_LOG" 2>&1 </dev/null &
holder=$!
must "another program holds Ctrl+Alt+P" wait-window "qldriver holds a hot key" 20000
start_vault /S
check "the vault names the key" "The hot key Ctrl+Alt+P could not be registered: another program uses it.\n\nFor this run, Quillory shows its icon in the notification area instead. You can choose other hot keys in Options." message-text 20000
must "dismiss it" answer ok
check "the icon is shown" 1 tray-shown
must_not "the stored setting is untouched" reg-read "$VAULT_KEY" Icon
must "double click on the icon" tray 515
check "the login panel" "$LOGIN_RECT" wait-window "Enter Password" 10000
sleep 1
kill_vault
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

start_vault /S
must "with the key free, no message" no-message 4000
check "and no icon" 0 tray-shown
