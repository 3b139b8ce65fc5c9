# Installing over an installation: the password stays when the user keeps it (also after a No and a
# No), and the bookmarks go with it after both confirmations; one shortcut of each kind stays.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

install_default ticks
first_run "keep-this-one"
close_vault_and_notepad
password=$(drv reg-read "$VAULT_KEY" Password) || fail "no password after the first run"
[ "$(count_values "$BOOKMARKS_KEY")" -ge 1 ] || fail "no stored bookmark after the first run"
ok "a password and bookmarks are stored"

answer_previous="1:yes" install_default ticks
check "Yes keeps the password" "$password" reg-read "$VAULT_KEY" Password
must "the vault asks for the login" wait-window "Enter Password" 30000
close_vault_and_notepad

answer_previous="1:no 2:no" install_default ticks
check "No and No keep it too" "$password" reg-read "$VAULT_KEY" Password
must "the vault asks for the login" wait-window "Enter Password" 30000
close_vault_and_notepad
[ "$(ls "$HOME" | grep -c -i '\.lnk$')" -eq 1 ] && ok "one shortcut on the desktop" || fail "desktop: $(ls "$HOME")"
[ "$(ls "$START_GROUP_UNIX" | wc -l)" -eq 4 ] && ok "four in the Start menu folder" || fail "Start menu: $(ls "$START_GROUP_UNIX")"

answer_previous="1:no 2:yes" install_default
must_not "No and Yes lose the password" reg-read "$VAULT_KEY" Password
[ "$(count_values "$BOOKMARKS_KEY")" -eq 0 ] && ok "and the bookmarks with it" || fail "bookmarks left: $(values_of "$BOOKMARKS_KEY")"
must "the vault starts afresh: its first password" wait-window "Enter Password Information" 30000
