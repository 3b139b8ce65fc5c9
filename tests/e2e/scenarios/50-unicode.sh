# Text beyond ASCII from end to end: typed into the dialogs in UTF-8, stored, read back after a restart,
# sorted by the system's rules, shown in the list and the reminder, copied to the clipboard for another
# program, passed to the browser program; a browser's DDE reply in its own code page (Windows-1252).
source "$(dirname "$0")/../lib.sh"

# The "browser" is the fake AOL window, which shows its arguments (read with CommandLineToArgvW) as texts.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v DefBrowser /d "$(winepath -w "$QL_FAKE_AOL")" /f >/dev/null 2>&1
start_vault
first_run "uni-pass"
check "the vault's A functions speak UTF-8" "65001" code-page frmMain

add_group "été"
check "the group is on display" "$(shown "été")" get-text frmMain comboGroup
must "Groups > Add" menu frmMain "Groups/Add"
must "the group dialog" wait-visible frmGroup
must "the same name in capitals" set-text frmGroup edtGroupName "ÉTÉ"
must "OK" click frmGroup btnOK
check "it is the same group" "The group that you have tried to add already exists." message-text
must "dismiss it" answer ok
add_group "Über"
add_group "Zoo"
check "the groups sorted without regard to case" "$(shown $'<Default>\n<All>\nété\nÜber\nZoo')" \
    combo-rows frmMain comboGroup
must "show été" select frmMain comboGroup "été"
sleep 1

add_bookmark "http://中文.example/" "中文" "" ""
add_bookmark "http://zoo.example/" "Zoo" "" ""
add_bookmark "http://grüße.example/" "Grüße" "Jürgen" "pässwörd😀"
add_bookmark "http://ελληνικά.example/" "Ελληνικά" "" ""
add_bookmark "http://über.example/" "Über" "" ""
add_bookmark "http://café.example/" "Café 😀" "" ""
rows=$'http://café.example/\tCafé 😀\t\t\tété
http://grüße.example/\tGrüße\tJürgen\tpässwörd😀\tété
http://über.example/\tÜber\t\t\tété
http://zoo.example/\tZoo\t\t\tété
http://ελληνικά.example/\tΕλληνικά\t\t\tété
http://中文.example/\t中文\t\t\tété'
check "listed and sorted: ü beside u, before z; Greek and Chinese after Latin" "$(shown "$rows")" \
    list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 7
sleep 2
kill_vault

start_vault
log_in "uni-pass"
check "été is on display again" "$(shown "été")" get-text frmMain comboGroup
check "the same rows after the restart" "$(shown "$rows")" list-rows frmMain lvwBookmarks

must "select the Grüße row" list-select frmMain lvwBookmarks 1
must "Edit > Copy" menu frmMain "Edit/Copy"
sleep 1
check "the clipboard as another program reads CF_UNICODETEXT" \
    "$(shown 'QLCOPYBEGIN')\r\n$(shown $'http://grüße.example/\tGrüße\tJürgen\tpässwörd😀\t' | sed 's/\t/\\t/g')\r\nQLCOPYEND" \
    clipboard-text

must "double click the Grüße row" list-dblclick frmMain lvwBookmarks 1
must "the reminder shows" wait-visible frmReminder
check "its user name" "$(shown "Jürgen")" get-text frmReminder edtUserName
check "its password" "$(shown "pässwörd😀")" get-text frmReminder edtPassword
must "the browser starts" wait-window "America Online" 20000
check "with the address as its argument" "$(shown "http://grüße.example/")" child-texts "America Online"
must "CLOSE" click frmReminder btnClose
must "the reminder hides" wait-hidden frmReminder
must "close the browser" close "America Online"

# A browser whose DDE reply is in Windows-1252: "\xE9" is the byte of "é" there.
wine "$QL_FAKE_BROWSER" IExplore '"http://www.caf\xE9.example/","Caf\xE9 cr\xE8me"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Internet Explorer up" wait-window "qlfakebrowser IExplore" 20000
xdotool key ctrl+alt+b
check "the page, read from the code page" "$(shown "http://www.café.example/ has been added to your Quillory.")" \
    message-text 20000
must "dismiss it" answer ok
drv close "qlfakebrowser IExplore" >/dev/null 2>&1
wait "$fake" 2>/dev/null
rows_after=$'http://café.example/\tCafé 😀\t\t\tété
http://grüße.example/\tGrüße\tJürgen\tpässwörd😀\tété
http://über.example/\tÜber\t\t\tété
http://www.café.example/\tCafé crème\t\t\tété
http://zoo.example/\tZoo\t\t\tété
http://ελληνικά.example/\tΕλληνικά\t\t\tété
http://中文.example/\t中文\t\t\tété'
check "the captured page in its place" "$(shown "$rows_after")" list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 8
