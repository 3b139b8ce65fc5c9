# Closing from the login state asks its own question and saves nothing.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "login-close"
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
wine reg delete "${BOOKMARKS_KEY/HKCU/HKEY_CURRENT_USER}" /va /f >/dev/null 2>&1
[ "$(count_values "$BOOKMARKS_KEY")" -eq 0 ] || fail "could not empty $BOOKMARKS_KEY"
must "close" close frmMain
check_match "the login-state question" '^Closing Quillory at this point means.*Are you sure that you want to close Quillory\?$' message-text
check "it asks Yes or No" "Yes No" message-buttons
[ "$(count_values "$BOOKMARKS_KEY")" -eq 0 ] || fail "closing from the login state saved the store"
ok "nothing saved"
must "answer No" answer no
check "the login window stays" "$LOGIN_RECT" rect frmMain
check "still visible" "1" visible frmMain
must "close again" close frmMain
must "answer Yes" answer yes
wait_vault_end 15
ok "the program ended"
[ "$(count_values "$BOOKMARKS_KEY")" -eq 0 ] || fail "closing from the login state saved the store"
ok "still nothing saved"
