# The browsers' password files through the real dialogs: File > Import Passwords... reads a file in
# Chrome's form picked in the open dialog; its dialog lists the one conflict, which is ticked with the space
# bar; the filled, replaced and new bookmarks are listed and stored. File > Export Passwords... warns, then
# writes Chrome's form through the save dialog.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "passwords-pass"
add_group Work
add_bookmark "https://bank.test/" "Bank" "bob" "old"
add_bookmark "https://mail.test/" "Mail" "" ""
printf 'name,url,username,password,note\r\nBank,https://bank.test,bob,"n,ew",\r\nMail,https://mail.test/,carol,c1,\r\nShop,https://shop.test/,dan,d1,"a note\r\nover two lines"\r\n' \
    >"$WINEPREFIX/drive_c/pw.csv"

must "File > Import Passwords" menu frmMain "File/Import Passwords..."
wait_dialog "Open"
xdotool type --delay 50 'C:\pw.csv'
xdotool key Return
must "the import dialog" wait-visible frmImportPasswords
shot "import-passwords.png"
check "what the file brings" "1 bookmark gets its user name and password from the file. 1 bookmark holds another password than the file's (below)." get-text frmImportPasswords lblSummary
check "the conflict with both passwords" $'https://bank.test/\tbob\told\tbob\tn,ew' list-rows frmImportPasswords lvwConflicts
check "the new site goes into the group on display" "Work" get-text frmImportPasswords comboNewGroup
must "select the conflict" list-select frmImportPasswords lvwConflicts 0
must "tick it with the space bar" key frmImportPasswords lvwConflicts 0x20
must "OK" click frmImportPasswords btnOK
check "the notice" "Passwords imported: 2 bookmarks updated, 1 bookmark added." message-text
must "OK" answer ok
check "the list" $'https://bank.test/\tBank\tbob\tn,ew\tWork\nhttps://mail.test/\tMail\tcarol\tc1\tWork\nhttps://shop.test/\tShop\tdan\td1\tWork' list-rows frmMain lvwBookmarks

# The export: No first writes nothing; Yes and a name in the save dialog write the file.
out="$WINEPREFIX/drive_c/out.csv"
must "File > Export Passwords" menu frmMain "File/Export Passwords..."
check_match "the warning" 'plain text' message-text
must "No" answer no
sleep 1
[ -e "$out" ] && fail "No wrote a file"
must "File > Export Passwords again" menu frmMain "File/Export Passwords..."
must "Yes" answer yes
wait_dialog "Save As"
check_match "the dialog proposes passwords.csv" 'passwords' child-texts "Save As"
xdotool key ctrl+a
xdotool type --delay 50 'C:\out.csv'
xdotool key Return
check "the save says so" 'The passwords have been saved as C:\out.csv.' message-text
must "OK" answer ok
grep -q '^name,url,username,password,note' "$out" || fail "no header: $(cat "$out")"
grep -q '^Bank,https://bank.test/,bob,"n,ew",' "$out" || fail "the bank row is missing or unquoted: $(cat "$out")"
grep -q 'korvath' "$out" && fail "the sample bookmark without user name or password is in the file"
ok "the file holds every account in Chrome's form"
