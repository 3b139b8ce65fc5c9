# Backup and restore through the File menu and the real file dialogs: the backup holds no plain text; a
# file that is not a backup is refused and nothing changes; the restore asks for the backup's password,
# says what the backup holds, and brings its bookmarks back. Then restores killed hard (SIGKILL) at a
# random moment after the Yes: each next start opens a vault that is whole, the old one or the backup.
source "$(dirname "$0")/../lib.sh"

backup="$WINEPREFIX/drive_c/vault.qlbak"
rows() { drv list-count frmMain lvwBookmarks; }

start_vault
first_run "backup-pass"
add_group Work
add_bookmark "http://www.one.example/" "One" "u1" "p1"
add_bookmark "http://www.two.example/" "Two" "u2" "p2"

must "File > Back Up Vault..." menu frmMain "File/Back Up Vault..."
wait_dialog "Save As"
xdotool type --delay 50 'C:\vault.qlbak'
xdotool key Return
check_match "the backup says so" 'backed up to C:\\vault\.qlbak: 3 bookmarks' message-text
must "OK" answer ok
[ -s "$backup" ] || fail "no backup file"
grep -q -F -e 'www.one.example' -e 'www.two.example' "$backup" && fail "the backup holds plain text"
head -c 15 "$backup" | grep -q 'Quillory backup' || fail "the backup's header: $(head -c 16 "$backup" | od -c)"
ok "the backup is written, sealed"

add_bookmark "http://www.three.example/" "Three" "" ""
check "three rows in Work" "3" list-count frmMain lvwBookmarks

printf '<html><body>not a backup</body></html>' >"$WINEPREFIX/drive_c/page.qlbak"
restore_file 'C:\page.qlbak'
check_match "a foreign file is refused" 'not a Quillory backup' message-text
must "OK" answer ok
check "nothing changed" "3" list-count frmMain lvwBookmarks

restore_file 'C:\vault.qlbak'
backup_password "wrong-pass"
check_match "a wrong password is named" 'not the password of this backup' message-text
must "OK" answer ok
backup_password "backup-pass"
check_match "what the backup holds, before anything changes" 'holds 3 bookmarks in 1 group' message-text
must "Yes" answer yes
check_match "the restore says the password is the backup's" "password is now the backup's" message-text
must "OK" answer ok
check "Work holds its two bookmarks of the backup" $'http://www.one.example/\tOne\tu1\tp1\tWork
http://www.two.example/\tTwo\tu2\tp2\tWork' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 3
shot "97-restored.png"
sleep 1
kill_vault

# Hard kills during the restore: the vault holds four bookmarks, the backup three.
for trial in 1 2 3 4; do
    start_vault
    log_in "backup-pass"
    must "show Work" select frmMain comboGroup Work
    if [ "$(rows)" = 2 ]; then add_bookmark "http://www.four.example/" "Four" "" ""; fi
    check "trial $trial: three rows in Work before the restore" "3" list-count frmMain lvwBookmarks
    restore_file 'C:\vault.qlbak'
    backup_password "backup-pass"
    check_match "trial $trial: what the backup holds" 'holds 3 bookmarks' message-text
    must "Yes" answer yes
    sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32768 * 0.3 }')"
    kill -9 "$vault_pid" 2>/dev/null
    kill_vault
    start_vault
    log_in "backup-pass"
    must "show Work" select frmMain comboGroup Work
    got=$(rows)
    [ "$got" = 2 ] || [ "$got" = 3 ] || fail "trial $trial: Work holds $got rows after the kill"
    check_sealed_values "$BOOKMARKS_KEY" Favorite $((got + 1))
    ok "trial $trial: the vault is whole after the kill ($([ "$got" = 2 ] && echo restored || echo old))"
    sleep 1
    kill_vault
done
