# Keyboard alone: after the login and after every show the list has the focus with a row selected; the
# arrows move in it, Enter opens the selected bookmark, the context-menu key opens the list's menu, and
# Alt+O (the group label's mnemonic) moves to the group selector, Alt+U in the bookmark dialog to the user
# name.
source "$(dirname "$0")/../lib.sh"

# The "browser" is the fake AOL window, which shows its arguments as texts.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v DefBrowser /d "$(winepath -w "$QL_FAKE_AOL")" /f >/dev/null 2>&1
start_vault
first_run "keys-pass"
add_group Work
add_bookmark "http://b.example/" "B" "" ""
add_bookmark "http://a.example/" "A" "" ""
sleep 1
kill_vault

start_vault
log_in "keys-pass"
sleep 1
check "the list has the keyboard" $'frmMain\tQuillory\tlvwBookmarks' foreground
check "with its first row selected" "0" list-selected frmMain lvwBookmarks
check "Edit is enabled for it" 1 visible frmMain btnEdit
xdotool key Down
sleep 0.5
check "Down selects the next row" "1" list-selected frmMain lvwBookmarks
xdotool key Return
must "Enter opens the selected bookmark" wait-window "America Online" 20000
check "its address" "http://b.example/" child-texts "America Online"
must "close the browser" close "America Online"

must "bring the vault back to the front" list-select frmMain lvwBookmarks 0
sleep 0.5
xdotool key Menu
must "the context-menu key opens the list's menu; Esc closes it" popup-key ESCAPE
sleep 0.5
xdotool key alt+o
sleep 0.5
check "Alt+O moves to the group selector" $'frmMain\tQuillory\tcomboGroup' foreground

must "Add" click frmMain btnAdd
must "the bookmark dialog" wait-visible frmAddWebSite
sleep 0.5
xdotool key alt+u
sleep 0.5
check "Alt+U (its label's mnemonic) moves to the user name" $'frmAddWebSite\tNew Bookmark\tedtUserName' foreground
xdotool key Escape
must "Esc closes the dialog" wait-hidden frmAddWebSite

xdotool key ctrl+alt+p
must "the unhide key hides" wait-hidden frmMain
xdotool key ctrl+alt+p
must "and shows (KeepPass on)" wait-visible frmMain
sleep 1
check "the list has the keyboard again" $'frmMain\tQuillory\tlvwBookmarks' foreground
check_match "with a row selected" "^[0-9]" list-selected frmMain lvwBookmarks
