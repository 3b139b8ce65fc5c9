# An old-form store whose password and texts hold bytes of the system's code page (Windows-1252): the
# password typed in UTF-8 opens it, its texts are listed in UTF-8, and the store rewritten in the current
# form opens again after a restart.
source "$(dirname "$0")/../lib.sh"

must "seed an old store" seed-old-store "pässwörd€" "M" \
    'http://café.example/|||Café crème&&&Jürgen@@@pw-ß***Grüße' \
    'http://zoo.example/|||Zoo&&&@@@***' \
    -g Grüße
rows=$'http://café.example/\tCafé crème\tJürgen\tpw-ß\tGrüße\nhttp://zoo.example/\tZoo\t\t\t'
sorted_rows() { drv list-rows frmMain lvwBookmarks | LC_ALL=C sort; }

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the password without its accents" set-text frmMain Edit1 "passwörd€"
must "press OK" click frmMain btnPasswordOK
check "it is refused" "You have entered an invalid password." message-text
must "dismiss it" answer ok
check "the login window stays for another try" "$LOGIN_RECT" wait-window "Enter Password" 5000
kill_vault

start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type the old password" set-text frmMain Edit1 "pässwörd€"
must "press OK" click frmMain btnPasswordOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
[ "$(sorted_rows)" == "$(shown "$rows")" ] || fail "old bookmarks: expected [$(shown "$rows")], got [$(sorted_rows)]"
ok "the old bookmarks are listed in UTF-8"
check "the old group is in the selector" "$(shown $'<Default>\n<All>\nGrüße')" combo-rows frmMain comboGroup
check_match "rewritten: new verifier" '^QV2\$argon2id\$' reg-read "$VAULT_KEY" Password
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
kill_vault

start_vault
log_in "pässwörd€"
[ "$(sorted_rows)" == "$(shown "$rows")" ] || fail "after the restart: expected [$(shown "$rows")], got [$(sorted_rows)]"
ok "the same bookmarks after the restart"
