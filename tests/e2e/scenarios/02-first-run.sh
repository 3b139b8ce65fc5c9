# The first run: the password dialog refuses two different entries and a short one, keeping what was typed,
# then takes a password of exactly five characters and sets up the vault.
source "$(dirname "$0")/../lib.sh"

start_vault
must "password dialog shows" wait-window "Enter Password Information" 20000
check "the main window stays hidden meanwhile" "0" visible frmMain
check "password entry masked" "*" password-char frmPassword edtPassword
check "confirmation entry masked" "*" password-char frmPassword edtPassConfirm
check "OK button" "OK" get-text frmPassword btnOK
buttons=$(drv controls frmPassword | awk -F'\t' '$2 == "Button"' | cut -f1 | tr '\n' ' ')
[ "$buttons" == "btnOK " ] || fail "the dialog's buttons are [$buttons], expected btnOK alone"
ok "no button but OK"

must "type a password" set-text frmPassword edtPassword "abcdef"
must "type a different one" set-text frmPassword edtPassConfirm "abcdeg"
must "press OK" click frmPassword btnOK
check "mismatch message" "The passwords that you entered do not match.  Please try again." message-text
check "mismatch message has OK alone" "OK" message-buttons
must "dismiss it" answer ok
check "dialog still open" "1" visible frmPassword
check "first entry kept" "abcdef" get-text frmPassword edtPassword
check "second entry kept" "abcdeg" get-text frmPassword edtPassConfirm
must_not "no password stored yet" reg-read "$VAULT_KEY" Password

must "type a short password" set-text frmPassword edtPassword "abcd"
must "and again" set-text frmPassword edtPassConfirm "abcd"
must "press OK" click frmPassword btnOK
check "length message" "The passwords that you entered must be at least 5 characters.  Please try again." message-text
must "dismiss it" answer ok
check "dialog still open" "1" visible frmPassword
check "short entry kept" "abcd" get-text frmPassword edtPassword
check "short confirmation kept" "abcd" get-text frmPassword edtPassConfirm
must_not "still no password stored" reg-read "$VAULT_KEY" Password

must "type a five-character password" set-text frmPassword edtPassword "Qv5#k"
must "and again" set-text frmPassword edtPassConfirm "Qv5#k"
must "press OK" click frmPassword btnOK
check "full view: 800 x 500, centred" "$FULL_VIEW_RECT" wait-window Quillory 30000
must "the dialog is gone" wait-hidden frmPassword 5000
check "main window caption" "Quillory" caption frmMain
check "menu bar" "$MENU_BAR" menu-items frmMain
check_match "verifier stored" '^QV2\$argon2id\$' reg-read "$VAULT_KEY" Password
vault_path=$(winepath -w "$QL_VAULT" 2>/dev/null)
check "start-up entry" "\"$vault_path\" /S" reg-read "$RUN_KEY" Bookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
check_match "the last group on display is stored sealed" '^[A-Za-z0-9+/]+={0,2}$' reg-read 'HKCU\Software\zov' Lug
check "the sample bookmark is listed" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
