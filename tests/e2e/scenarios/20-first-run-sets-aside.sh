# A first run over a store without its "Password" moves the store aside, says where, and stores the sample
# apart from it; copying the set-aside store back, with its verifier, opens it again with the old password.
source "$(dirname "$0")/../lib.sh"

readonly ASIDE_KEY="$VAULT_KEY\\Set aside 1"
start_vault
first_run "old-pass1"
add_group Work # bookmarks are added to a group on display, not to <All>
add_bookmark "http://www.kept.example/" "Kept site" "kim" "kpw"
kill_vault
old_verifier=$(drv reg-read "$VAULT_KEY" Password)
old_values=$(values_of "$BOOKMARKS_KEY")
old_groups=$(values_of "$GROUPS_KEY")
[ "$(count_values "$BOOKMARKS_KEY")" -eq 2 ] || fail "the old store: [$old_values]"
wine reg delete "$VAULT_KEY" /v Password /f >/dev/null 2>&1 || fail "cannot delete the verifier"
must_not "the verifier is gone" reg-read "$VAULT_KEY" Password

start_vault
must "password dialog shows" wait-window "Enter Password Information" 20000
must "type a new password" set-text frmPassword edtPassword "new-pass2"
must "and again" set-text frmPassword edtPassConfirm "new-pass2"
must "press OK" click frmPassword btnOK
check_match "it says where the store went" 'moved them aside unchanged to the registry key HKEY_CURRENT_USER\\Software\\Korvath\\Bookmarks\\Set aside 1\.' message-text
must "dismiss it" answer ok
check "full view after the first run" "$FULL_VIEW_RECT" wait-window Quillory 30000
check "the sample alone is listed" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
[ "$(values_of "$ASIDE_KEY\\Bookmarks")" == "$old_values" ] || fail "set aside: [$(values_of "$ASIDE_KEY\\Bookmarks")]"
[ "$(values_of "$ASIDE_KEY\\Groups")" == "$old_groups" ] || fail "groups set aside: [$(values_of "$ASIDE_KEY\\Groups")]"
ok "the old values are set aside unchanged"
check "the verifier there was (none)" "" reg-read "$ASIDE_KEY" Password
kill_vault

# The way back, as the readme tells it ("Lug" stays aside, so "<All>" is on display).
for name in Bookmarks Groups; do
    wine reg delete "$VAULT_KEY\\$name" /f >/dev/null 2>&1
    wine reg copy "$ASIDE_KEY\\$name" "$VAULT_KEY\\$name" /s /f >/dev/null 2>&1 || fail "reg copy of $name failed"
done
wine reg add "$VAULT_KEY" /v Password /d "$old_verifier" /f >/dev/null 2>&1 || fail "cannot put the verifier back"
start_vault
log_in "old-pass1"
rows=$(drv list-rows frmMain lvwBookmarks | LC_ALL=C sort)
[ "$rows" == $'http://www.kept.example/\tKept site\tkim\tkpw\tWork\nhttp://www.korvath.com/\tKorvath Software\t\t\t' ] || fail "after the way back: [$rows]"
ok "the old store opens again with the old password"
