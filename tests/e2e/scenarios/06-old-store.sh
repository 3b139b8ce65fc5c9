# A store written by an earlier version opens with its password, shows its bookmarks, and is rewritten at
# once in the current form, which opens again after a restart.
source "$(dirname "$0")/../lib.sh"

# Fields are not escaped in the old form: "&" and "%" are plain text there.
must "seed an old store" seed-old-store "old-pass9" "M" \
    'http://example.org/|||R&D notes, 100% kept&&&alice@@@pw-1***' \
    'http://news.example.net/|||Daily news&&&@@@***Work' \
    -g Work
check_match "old verifier" '^[^Q]' reg-read "$VAULT_KEY" Password
rows=$'http://example.org/\tR&D notes, 100% kept\talice\tpw-1\t\nhttp://news.example.net/\tDaily news\t\t\tWork'

sorted_rows() { drv list-rows frmMain lvwBookmarks | LC_ALL=C sort; }

old_verifier=$(drv reg-read "$VAULT_KEY" Password)
old_values=$(values_of "$BOOKMARKS_KEY")

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type a wrong password" set-text frmMain Edit1 "old-pass8"
must "press OK" click frmMain btnPasswordOK
check "the wrong password is refused" "You have entered an invalid password." message-text
must "dismiss it" answer ok
check "the login window stays for another try" "$LOGIN_RECT" wait-window "Enter Password" 5000
check "the old verifier is untouched" "$old_verifier" reg-read "$VAULT_KEY" Password
[ "$(values_of "$BOOKMARKS_KEY")" == "$old_values" ] || fail "a refused login changed the old store"
ok "the old bookmarks are untouched"
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the old password" set-text frmMain Edit1 "old-pass9"
must "press OK" click frmMain btnPasswordOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
[ "$(sorted_rows)" == "$rows" ] || fail "old bookmarks: expected [$rows], got [$(drv list-rows frmMain lvwBookmarks)]"
ok "the old bookmarks are listed"
check_match "rewritten: new verifier" '^QV2\$argon2id\$' reg-read "$VAULT_KEY" Password
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
check_sealed_values "$GROUPS_KEY" Group 1 2 # rows 0 and 1 are <Default> and <All>
kill_vault

start_vault
log_in "old-pass9"
[ "$(sorted_rows)" == "$rows" ] || fail "after the restart: expected [$rows], got [$(drv list-rows frmMain lvwBookmarks)]"
ok "the same bookmarks after the restart"
