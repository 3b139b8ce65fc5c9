# Ctrl+Alt+P hides the shown vault and shows the hidden one: with the password kept for the run the full
# view comes back, with KeepPass=0 the login panel does.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "hot-pass"
sleep 1
kill_vault
start_vault
log_in "hot-pass"
xdotool key ctrl+alt+p
must "the hot key hides the window" wait-hidden frmMain
xdotool key ctrl+alt+p
must "and shows it again" wait-visible frmMain
check "in the full view, no password asked" "$FULL_VIEW_RECT" wait-window Quillory 10000
check "the list is there" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
sleep 1
kill_vault

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v KeepPass /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_vault
log_in "hot-pass"
xdotool key ctrl+alt+p
must "hidden" wait-hidden frmMain
xdotool key ctrl+alt+p
check "KeepPass=0: the login panel returns" "$LOGIN_RECT" wait-window "Enter Password" 10000
must "log in again" set-text frmMain Edit1 "hot-pass"
must "OK" click frmMain btnPasswordOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 10000
