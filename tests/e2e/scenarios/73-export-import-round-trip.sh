# Bookmarks of two groups go out to a Netscape bookmark file and to Internet Explorer favorites, and come
# back through the import dialog into a vault made afresh: the same addresses, descriptions (as far as a
# file name holds them) and groups, and no user name or password on the way.
source "$(dirname "$0")/../lib.sh"

c="$WINEPREFIX/drive_c"
ns6="$c/Program Files/Netscape/Netscape 6"
profile="$c/Program Files/Netscape/Users/john"
ns_file='C:\Program Files\Netscape\Users\john\bookmark.htm'
mkdir -p "$ns6" "$profile" "$c/Favorites"
: >"$ns6/Netscp6.exe"
printf '<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<DL><p>\r\n    <HR>\r\n</DL><p>\r\n' \
    >"$profile/bookmark.htm"
wine reg add 'HKLM\Software\Netscape\Netscape 6\6.2 (en)\Main' /v 'Install Directory' \
    /d 'C:\Program Files\Netscape\Netscape 6\' /f >/dev/null 2>&1

# The folders of the export and the import, settings that the vault reads at its start.
set_folders() {
    wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v NetscapePath /d 'C:\Program Files\Netscape\' /f >/dev/null 2>&1
    wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v IEPath /d 'C:\Favorites\' /f >/dev/null 2>&1
}
# A vault made afresh: the program ends, its keys go (store, settings, profile cache, key hint), a first run.
fresh_vault() {
    must "File > Exit" menu frmMain "File/Exit"
    must "answer Yes" answer yes
    wait_vault_end 20
    wine reg delete 'HKEY_CURRENT_USER\Software\Korvath' /f >/dev/null 2>&1
    wine reg delete 'HKEY_CURRENT_USER\Software\zov' /f >/dev/null 2>&1
    [ -z "$(values_of "$BOOKMARKS_KEY")" ] || fail "the old store is still there"
    set_folders
    start_vault
    first_run "$1"
}

set_folders
start_vault
first_run "round-pass"
add_group Work
add_bookmark "http://www.one.example/" "One: first" "u1" "secret-one"
add_bookmark "http://www.two.example/?a=1&b=2" 'Two & <b>"bold"</b>' "u2" "secret-two"
add_group Home
add_bookmark "http://www.three.example/" "Three" "u3" "secret-three"
add_bookmark "http://www.four.example/" "Four" "" ""
must "<All> on display" select frmMain comboGroup "<All>"
exported=$'http://www.four.example/\tFour\t\t\tHome\n'"$SAMPLE_ROW"$'
http://www.one.example/\tOne: first\tu1\tsecret-one\tWork
http://www.three.example/\tThree\tu3\tsecret-three\tHome
http://www.two.example/?a=1&b=2\tTwo & <b>"bold"</b>\tu2\tsecret-two\tWork'
check "the rows of both groups and the sample" "$exported" list-rows frmMain lvwBookmarks
must "select the four of Work and Home" list-select frmMain lvwBookmarks 0 2 3 4

must "Bookmarks > Export > Netscape" menu frmMain "Bookmarks/Export/Netscape"
check "the question" "Export the selected bookmarks to Netscape?" message-text
must "Yes" answer yes
must "the file chooser" wait-visible frmExportNetscape
check "the profile's file" "$ns_file" list-rows frmExportNetscape lbxBookmarkFiles
must "OK" click frmExportNetscape btnOK
check "done" "Selected bookmarks have been exported." message-text
must "OK" answer ok

export_to_internet_explorer
grep -rq 'secret\|u1\|u3' "$c/Favorites" "$profile" && fail "a user name or password left the vault"
ok "no user name or password left the vault"

# Back through the import dialog's Internet Explorer page, into a vault that has only its sample.
fresh_vault "ie-pass"
must "Import" click frmMain btnImport
must "the import dialog" wait-visible frmImport
check "the favorites of both groups, file names without the characters Windows refuses" \
    $'Four\tC:\\Favorites\\Home\\Four.URL\tHome
One first\tC:\\Favorites\\Work\\One first.URL\tWork
Three\tC:\\Favorites\\Home\\Three.URL\tHome
Two & bboldb\tC:\\Favorites\\Work\\Two & bboldb.URL\tWork' list-rows frmImport lvwIEBookmarks
must "Select All" click frmImport btnIESelectAll
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "the notice" "4 bookmarks were added to your vault; 0 were already in it." message-text
must "OK" answer ok
check "the favorites are bookmarks again, in their groups" $'http://www.four.example/\tFour\t\t\tHome\n'"$SAMPLE_ROW"$'
http://www.one.example/\tOne first\t\t\tWork
http://www.three.example/\tThree\t\t\tHome
http://www.two.example/?a=1&b=2\tTwo & bboldb\t\t\tWork' list-rows frmMain lvwBookmarks
check "both groups in the selector" $'<Default>\n<All>\nHome\nWork' combo-rows frmMain comboGroup

# Back through the Netscape page, into another fresh vault: descriptions whole, entities decoded.
fresh_vault "ns-pass"
must "Import" click frmMain btnImport
must "the import dialog" wait-visible frmImport
must "the Netscape page" key frmImport ImportPagesTabs 0x27
for ((i = 0; i < 300; i++)); do [ "$(drv list-count frmImport gridNSUserProfiles 2>/dev/null)" == 1 ] && break; sleep 0.2; done
check "the profile" "john"$'\t'"$ns_file" list-rows frmImport gridNSUserProfiles
check "the exported bookmarks in their folders" $'http://www.four.example/\tHome\tFour
http://www.one.example/\tWork\tOne: first
http://www.three.example/\tHome\tThree
http://www.two.example/?a=1&b=2\tWork\tTwo & <b>"bold"</b>' list-rows frmImport lvwNSBookmarks
must "Select All" click frmImport btnNSSelectAll
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "the notice" "4 bookmarks were added to your vault; 0 were already in it." message-text
must "OK" answer ok
check "the bookmarks as they left, without user names and passwords" \
    $'http://www.four.example/\tFour\t\t\tHome\n'"$SAMPLE_ROW"$'
http://www.one.example/\tOne: first\t\t\tWork
http://www.three.example/\tThree\t\t\tHome
http://www.two.example/?a=1&b=2\tTwo & <b>"bold"</b>\t\t\tWork' list-rows frmMain lvwBookmarks
check "both groups in the selector" $'<Default>\n<All>\nHome\nWork' combo-rows frmMain comboGroup
