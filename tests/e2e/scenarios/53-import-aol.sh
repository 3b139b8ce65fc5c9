# The import from AOL 5.0: an installation in the registry and a screen name's favorites file with its
# mirror (written by the tests' writer) give the AOL page its version, screen name and web favorites with
# their groups; "Show AOL-type Bookmarks" adds the AOL ones; an import with the removal box ticked puts them
# in the vault and frees their slots in both files, keeping the old bytes beside the favorites file. With a
# window captioned "America Online" up, the page's removal box is unticked and disabled, and the notice
# shows once.
source "$(dirname "$0")/../lib.sh"

drive_c="$WINEPREFIX/drive_c"
aol_folder='C:\America Online 5.0'
organize="$drive_c/America Online 5.0/organize"
main_file="$aol_folder"'\organize\JohnSmith'
mirror_file="$aol_folder"'\organize\JohnSmith.mir'
mkdir -p "$organize" "$drive_c/favs"
wine reg add 'HKLM\Software\America Online\America Online\CurrentVersion' /v AppPath /d "$aol_folder" /f \
  >/dev/null 2>&1
# "AolCheck" is written only into a key that exists.
wine reg add 'HKCU\Software\zov' /f >/dev/null 2>&1
wine reg add "$VAULT_KEY" /v IEPath /d 'C:\favs\' /f >/dev/null 2>&1
must "the favorites file and its mirror" aol-write "$main_file" "$mirror_file"

web_rows=$'Daily\thttp://daily.example/path\tNews\nLoose\twww.loose.example\tNONE\nWeekly\thttps://weekly.example/\tNews'
all_rows=$'Daily\thttp://daily.example/path\tNews\nKeyword\taol://4344:1\tNews\nLoose\twww.loose.example\tNONE
Weekly\thttps://weekly.example/\tNews'
# Slots of the favorites and their addresses: News's three, then the one in no group.
favorite_slots=(4 5 6 7 8 9 13 14)

start_vault
first_run "aol-pass"
must "Import on the toolbar" click frmMain btnImport
must "the import dialog" wait-visible frmImport
check "the version, read when the dialog was built" 5 get-text frmImport lblAOLVersion
must "the AOL page" key frmImport ImportPagesTabs 0x25
check "the screen name" "JohnSmith" combo-rows frmImport comboAOLMemberFolders
check "the web favorites with their groups, addresses in lower case" "$web_rows" \
  list-rows frmImport lvwAOLBookmarks
check "the removal box is free while AOL is not running" "enabled unchecked" state frmImport cbxRemoveFromBrowser
must "Show AOL-type Bookmarks" click frmImport cbxAOLType
check "the AOL favorite joins" "$all_rows" list-rows frmImport lvwAOLBookmarks
shot import-aol.png
must "Select All" click frmImport btnAOLSelectAll
must "the removal box" click frmImport cbxRemoveFromBrowser
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "asked before they leave AOL" \
  "After the import these leave your browser:\n4 favorites from AOL\n\nRemove them from the browser?" message-text
must "Yes" answer yes
check "the notice" "4 bookmarks were added to your vault; 0 were already in it." message-text
must "OK" answer ok
for row in $'http://daily.example/path\tDaily\t\t\tNews' $'aol://4344:1\tKeyword\t\t\tNews' \
  $'www.loose.example\tLoose\t\t\tNONE' $'https://weekly.example/\tWeekly\t\t\tNews'; do
  check_match "in the vault: ${row%%$'\t'*}" "$row" list-rows frmMain lvwBookmarks
done
check "the favorites' slots are free in the favorites file" "0 0 0 0 0 0 0 0" \
  aol-slots "$main_file" "${favorite_slots[@]}"
check "and in the mirror" "0 0 0 0 0 0 0 0" aol-slots "$mirror_file" "${favorite_slots[@]}"
check_match "the groups' slots stay" '^[1-9][0-9]* [1-9][0-9]*$' aol-slots "$main_file" 2 3
[ -f "$organize/JohnSmith.ql-backup" ] || fail "no copy of the old bytes beside the favorites file"
ok "the old bytes are kept beside the favorites file"

# The client's window up: the page is read again, the notice comes, the removal box is barred.
must "a fresh favorites file" aol-write "$main_file" "$mirror_file"
wine "$QL_FAKE_AOL" Menu >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake_aol=$!
must "the AOL window" wait-window "America Online"
must "Import" click frmMain btnImport
must "the notice" wait-visible frmShowAgain
check "its text (line breaks print as \\n)" 'AOL is running.\nThe "Remove Bookmarks From Browser" is disabled.' get-text frmShowAgain Memo1
must "OK" click frmShowAgain btnAOLOK
must "the dialog, on the AOL page" wait-visible frmImport
check "read afresh" "$all_rows" list-rows frmImport lvwAOLBookmarks
check "the removal box is unticked and disabled" "disabled unchecked" state frmImport cbxRemoveFromBrowser
check "the notice is not wanted again" no reg-read 'HKCU\Software\zov' AolCheck
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
must "Import again" click frmMain btnImport
must "the dialog" wait-visible frmImport
must_not "no notice this time" wait-visible frmShowAgain 3000
check "the box still barred" "disabled unchecked" state frmImport cbxRemoveFromBrowser
must "the Internet Explorer page" key frmImport ImportPagesTabs 0x27
check "another page frees it" "enabled unchecked" state frmImport cbxRemoveFromBrowser
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
kill "$fake_aol" 2>/dev/null
wait "$fake_aol" 2>/dev/null || true
