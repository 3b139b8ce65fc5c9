# The notification-area icon (Icon=1): its menu, Quit asking the close question, a double click showing
# the window.
source "$(dirname "$0")/../lib.sh"

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v Icon /t REG_DWORD /d 1 /f >/dev/null 2>&1
start_vault
first_run "tray-pass"
sleep 1
kill_vault
start_vault
log_in "tray-pass"
must "Hide" click frmMain btnHide
must "hidden" wait-hidden frmMain
must "right click on the icon" tray 517
sleep 0.5
# Quit is the third item: Up from none lands on the last one.
must "choose Quit with the keyboard" popup-key 0x26 RETURN
check "Quit asks the close question" "$CLOSE_FROM_FULL_VIEW" message-text
must "answer No" answer no
sleep 1
vault_running || fail "the program ended after No"
ok "the program runs on"
check "still hidden" 0 visible frmMain
must "double click on the icon" tray 515
must "the window shows" wait-visible frmMain
check "in the full view (the password is kept for the run)" "$FULL_VIEW_RECT" wait-window Quillory 10000
