# A stored value that does not decrypt: the user is told once per run, it is kept exactly as stored
# through the one-value add and the whole save, and the user's changes are saved beside it.
source "$(dirname "$0")/../lib.sh"

readonly DAMAGED='AAAAdamaged+value/that/does/not/decrypt=='
start_vault
first_run "dmg-pass1"
add_group Work # bookmarks are added to a group on display, not to <All>
add_bookmark "http://www.one.example/" "One" "" ""
kill_vault
wine reg add "$BOOKMARKS_KEY" /v Favorite00005 /d "$DAMAGED" /f >/dev/null 2>&1 || fail "cannot plant the damaged value"

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the password" set-text frmMain Edit1 "dmg-pass1"
must "press OK" click frmMain btnPasswordOK
check_match "told how many could not be read" '^Quillory could not read 1 bookmark of your store with this password' message-text
must "dismiss it" answer ok
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
must "told once" no-message 1500
add_bookmark "http://www.two.example/" "Two" "" ""
check "the damaged value is kept after the add" "$DAMAGED" reg-read "$BOOKMARKS_KEY" Favorite00005
must "File > Exit" menu frmMain "File/Exit"
check "the close question" "$CLOSE_FROM_FULL_VIEW" message-text
must "Yes" answer yes
wait_vault_end 20
check "the damaged value is kept after the whole save" "$DAMAGED" reg-read "$BOOKMARKS_KEY" Favorite00005
[ "$(count_values "$BOOKMARKS_KEY")" -eq 4 ] || fail "expected the sample, two bookmarks and the kept value: [$(values_of "$BOOKMARKS_KEY")]"
ok "four values: three bookmarks and the kept one"

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the password" set-text frmMain Edit1 "dmg-pass1"
must "press OK" click frmMain btnPasswordOK
check_match "told again in the next run" '^Quillory could not read 1 bookmark' message-text
must "dismiss it" answer ok
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
rows=$(drv list-rows frmMain lvwBookmarks | LC_ALL=C sort)
[ "$rows" == $'http://www.one.example/\tOne\t\t\tWork\nhttp://www.two.example/\tTwo\t\t\tWork' ] || fail "after the restart: [$rows]"
ok "both additions survive the restart (the group Work is on display again)"
