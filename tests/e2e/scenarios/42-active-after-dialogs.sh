# After each dialog the main window is active again with the list focused; after the login the list has
# the keyboard with a row selected, and Shift+F10 opens the list's menu from the keyboard.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "act-pass"
sleep 1
kill_vault
start_vault
log_in "act-pass"
sleep 1
check "after the login: the main window in front, the list focused" $'frmMain\tQuillory\tlvwBookmarks' foreground
check "with its row selected" "0" list-selected frmMain lvwBookmarks

add_group "Work"
sleep 1
check "after the group dialog: the main window is active" $'frmMain\tQuillory\tlvwBookmarks' foreground
add_bookmark "http://b.example/" "Second" "" ""
add_bookmark "http://a.example/" "First" "" ""
sleep 1
check "after the bookmark dialog: the main window is active" $'frmMain\tQuillory\tlvwBookmarks' foreground
check "the new bookmark is selected in its sorted place" "0" list-selected frmMain lvwBookmarks

must "File > Options..." menu frmMain "File/Options..."
must "the options dialog" wait-visible frmOptions
must "Cancel" click frmOptions btnCancel
must "the dialog goes" wait-hidden frmOptions
sleep 1
check "after the options: the main window is active" $'frmMain\tQuillory\tlvwBookmarks' foreground

must "Bookmarks > Remove" menu frmMain "Bookmarks/Remove"
check "the question" "Are you sure that you want to remove the selected bookmark(s)?" message-text
must "No" answer no
sleep 1
check "after the message box: the main window is active" $'frmMain\tQuillory\tlvwBookmarks' foreground

xdotool key shift+F10
must "Shift+F10 opens the list's menu; Esc closes it" popup-key ESCAPE
sleep 1
check "the sort mark stands left of the Web Site caption" $'left up\t-\t-\t-\t-' sort-mark frmMain lvwBookmarks

# The full view keeps a minimum size at which the toolbar's buttons and the group selector do not overlap.
must "size the full view down to 300 x 200" resize frmMain 300 200
sleep 1
read -r _ _ cw ch <<<"0 0 $(drv client frmMain)"
(( cw >= 750 && ch >= 160 )) || fail "the client area went below 750 x 160: $cw x $ch"
ok "the client area stays at least 750 x 160 ($cw x $ch)"
controls=$(drv controls frmMain)
help_right=$(awk -F'\t' '$1 == "btnHelp" { split($4, r, " "); print r[1] + r[3] }' <<<"$controls")
group_left=$(awk -F'\t' '$1 == "lblGroup" { split($4, r, " "); print r[1] }' <<<"$controls")
[ -n "$help_right" ] && [ -n "$group_left" ] || fail "no Help button or group label: $controls"
(( group_left > help_right )) || fail "the group label ($group_left) overlaps the Help button (ends at $help_right)"
ok "the group label stands right of the Help button"
