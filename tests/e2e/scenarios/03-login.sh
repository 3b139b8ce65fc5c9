# Later starts: the login state; a wrong password is refused and hides the window; the right one, typed
# and entered with Enter, opens the full view with the stored bookmark.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "first-pass"
kill_vault

start_vault
check "login state: the panel in a fixed frame, centred" "$LOGIN_RECT" wait-window "Enter Password" 20000
check "empty menu bar" "" menu-items frmMain
check "login panel shown" "1" visible frmMain pnlPassword
check "password field masked" "*" password-char frmMain Edit1
check "OK button" "OK" get-text frmMain btnPasswordOK
check "Cancel button" "Cancel" get-text frmMain btnPasswordCancel
check "the list is hidden behind the panel" "0" list-count frmMain lvwBookmarks

must "type a wrong password" set-text frmMain Edit1 "wrong-pass"
must "press OK" click frmMain btnPasswordOK
check "invalid password message" "You have entered an invalid password." message-text
check "it has OK alone" "OK" message-buttons
must "dismiss it" answer ok
must "the window hides" wait-hidden frmMain 5000
check "the password field was emptied" "" get-text frmMain Edit1
check "no bookmark was shown" "0" list-count frmMain lvwBookmarks
kill_vault

start_vault
check "login state again" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the password" set-text frmMain Edit1 "first-pass"
must "press Enter in the field" key frmMain Edit1 RETURN
check "full view: 800 x 500, centred" "$FULL_VIEW_RECT" wait-window Quillory 30000
check "caption" "Quillory" caption frmMain
check "menu bar" "$MENU_BAR" menu-items frmMain
check "login panel hidden" "0" visible frmMain pnlPassword
check "list view style" "report ownerdata" list-style frmMain lvwBookmarks
check "columns" "$COLUMNS" list-columns frmMain lvwBookmarks
check "one row" "1" list-count frmMain lvwBookmarks
check "the sample bookmark" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
