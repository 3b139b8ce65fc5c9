# An empty password field stands for the default password; Esc in the login state hides the window.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "gate951"
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "press Esc" key frmMain Edit1 ESCAPE
must "Esc hides the window" wait-hidden frmMain 5000
must "without a message" no-message 1000
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
check "the field is empty" "" get-text frmMain Edit1
must "press OK with the field empty" click frmMain btnPasswordOK
check "full view with the default password" "$FULL_VIEW_RECT" wait-window Quillory 30000
check "the sample bookmark" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
