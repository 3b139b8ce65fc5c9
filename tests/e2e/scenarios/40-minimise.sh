# Minimising hides the window, with the lock in force and with the password kept for the run; showing
# always brings back a restored window, and Cancel keeps working.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "min-pass"
sleep 1
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
check "the panel fills the client area" "$LOGIN_CLIENT" client frmMain
check "a fixed frame without a maximise box" "fixed normal" frame frmMain
must "minimise the login window" syscommand frmMain minimize
must "it hides" wait-hidden frmMain 5000
sleep 1
check "and stays hidden (no login panel at 800 x 500)" "0" visible frmMain
xdotool key ctrl+alt+p
check "the unhide key: the login state, restored" "$LOGIN_RECT" wait-window "Enter Password" 10000
check "not minimised" "fixed normal" frame frmMain
must "Cancel" click frmMain btnPasswordCancel
must "Cancel hides it" wait-hidden frmMain 5000

# KeepPass on (the default): the full view is kept while hidden and comes back restored.
xdotool key ctrl+alt+p
log_in "min-pass"
check "the full view is sizeable" "sizeable maximizebox normal" frame frmMain
must "minimise the full view" syscommand frmMain minimize
must "it hides" wait-hidden frmMain 5000
sleep 1
check "and stays hidden" "0" visible frmMain
xdotool key ctrl+alt+p
check "the unhide key: the full view, restored" "$FULL_VIEW_RECT" wait-window Quillory 10000
check "not a minimised stub" "sizeable maximizebox normal" frame frmMain
check "the list is there" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks

# Maximised, then locked: the login state is never maximised.
kill_vault
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v KeepPass /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_vault
log_in "min-pass"
must "maximise the full view" syscommand frmMain maximize
check_match "maximised" "maximized" frame frmMain
must "minimise it" syscommand frmMain minimize
must "it hides" wait-hidden frmMain 5000
sleep 1
check "and stays hidden" "0" visible frmMain
xdotool key ctrl+alt+p
check "KeepPass=0: the login state, restored and fixed" "$LOGIN_RECT" wait-window "Enter Password" 10000
check "its frame" "fixed normal" frame frmMain
must "maximising the login window does nothing" syscommand frmMain maximize
sleep 1
check "still the panel's size" "$LOGIN_RECT" rect frmMain
must "log in again" set-text frmMain Edit1 "min-pass"
must "OK" click frmMain btnPasswordOK
check "the full view, not maximised" "$FULL_VIEW_RECT" wait-window Quillory 10000
check "a normal window" "sizeable maximizebox normal" frame frmMain
must "Cancel after a minimise still works: minimise" syscommand frmMain minimize
must "hidden" wait-hidden frmMain 5000
