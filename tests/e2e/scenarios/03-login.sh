# Later starts: the login state; a wrong password is refused and the login window comes back in front with
# its field focused; the right one, typed and entered with Enter, opens the full view with the stored bookmark.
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
# The login window stays in front with its field focused: a password typed again at once goes there, not
# into the window behind.
check "the login window is shown again, in place" "$LOGIN_RECT" wait-window "Enter Password" 5000
check "it is active with the password field focused" $'frmMain\tEnter Password\tEdit1' foreground
check "the password field was emptied" "" get-text frmMain Edit1
xdotool type --delay 50 "typed-at-once"
sleep 1
check "what is typed at once lands in the field" "typed-at-once" get-text frmMain Edit1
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
