# Closing from the full view (WM_CLOSE, File > Exit) saves first, then asks; No keeps the window, Yes ends
# the program.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "close-pass"
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
# Make the store differ from the list on screen, so that only a new save can bring the value back.
wine reg delete "${BOOKMARKS_KEY/HKCU/HKEY_CURRENT_USER}" /va /f >/dev/null 2>&1
[ "$(count_values "$BOOKMARKS_KEY")" -eq 0 ] || fail "could not empty $BOOKMARKS_KEY"
ok "stored bookmarks removed behind the program's back"

must "close" close frmMain
check "the question" "$CLOSE_FROM_FULL_VIEW" message-text
check "it asks Yes or No" "Yes No" message-buttons
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
check_match "the verifier is still there" '^QV2\$argon2id\$' reg-read "$VAULT_KEY" Password
must "answer No" answer no
must "no further message" no-message 1500
check "the window stays" "1" visible frmMain
check "in the full view" "$FULL_VIEW_RECT" rect frmMain
vault_running || fail "the program ended after No"
ok "the program runs on"

check "the File menu" $'Options...\nHide\n-\nImport Passwords...\nExport Passwords...\n-\nBack Up Vault...\nRestore Vault...\n-\nPrint\nPrint Setup\nPrinter Font Setup\n-\nExit' menu-items frmMain File
must "File > Exit" menu frmMain "File/Exit"
check "the question again" "$CLOSE_FROM_FULL_VIEW" message-text
must "answer Yes" answer yes
wait_vault_end 15
ok "the program ended"
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
