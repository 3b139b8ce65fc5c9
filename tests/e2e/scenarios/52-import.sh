# The import from the toolbar: Internet Explorer favorites in subfolders, ticked by the keyboard and by
# Select All, become bookmarks in their groups and are there after a restart; Netscape 6's registry entry
# and a profile folder give the profile grid and its bookmarks, which are imported and, with the removal
# box ticked, taken out of the bookmark file (and the imported favorites out of their folder); Cancel on
# the Netscape page makes the next start open the dialog on that page.
source "$(dirname "$0")/../lib.sh"

drive_c="$WINEPREFIX/drive_c"
mkdir -p "$drive_c/favs/News" "$drive_c/favs/Tools"
printf '[InternetShortcut]\r\nURL=http://daily.example/\r\n' >"$drive_c/favs/Daily.url"
printf '[InternetShortcut]\r\nURL=http://news.example/\r\n' >"$drive_c/favs/News/Headlines.url"
printf '[InternetShortcut]\r\nURL=http://tool.example/\r\n' >"$drive_c/favs/Tools/Hammer.url"
# Netscape 6 and one user profile.
ns6="$drive_c/Program Files/Netscape/Netscape 6"
profile="$drive_c/Program Files/Netscape/Users/john"
mkdir -p "$ns6" "$profile"
ns_file='C:\Program Files\Netscape\Users\john\bookmark.htm'
: >"$ns6/Netscp6.exe"
printf '%s\r\n' '<!DOCTYPE NETSCAPE-Bookmark-file-1>' '<DL><p>' '<DT><H3>Mail</H3>' '<DL><p>' \
  '<DT><A HREF="http://mail.example/">Mail &amp; more</A>' '</DL><p>' \
  '<DT><A HREF="http://kept.example/">Kept</A>' '</DL><p>' >"$profile/bookmark.htm"
wine reg add 'HKLM\Software\Netscape\Netscape 6\6.2 (en)\Main' /v 'Install Directory' \
  /d 'C:\Program Files\Netscape\Netscape 6\' /f >/dev/null 2>&1
wine reg add "$VAULT_KEY" /v IEPath /d 'C:\favs\' /f >/dev/null 2>&1

start_vault
first_run "import-pass"
must "Import on the toolbar" click frmMain btnImport
must "the import dialog" wait-visible frmImport
check "its caption" "Import" caption frmImport
check "the favorites folder of IEPath" 'C:\favs\' get-text frmImport folderluIE
check "the favorites, sorted, with their groups" $'Daily\tC:\\favs\\Daily.url\t
Hammer\tC:\\favs\\Tools\\Hammer.url\tTools
Headlines\tC:\\favs\\News\\Headlines.url\tNews' list-rows frmImport lvwIEBookmarks
shot import-ie.png
must "the first favorite" list-select frmImport lvwIEBookmarks 0
must "ticked with the space bar" key frmImport lvwIEBookmarks 0x20
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "the notice of what came in" "1 bookmark was added to your vault; 0 were already in it." message-text
must "OK" answer ok
check "the ticked favorite is a bookmark, all on display" $'http://daily.example/\tDaily\t\t\t\n'"$SAMPLE_ROW" \
  list-rows frmMain lvwBookmarks
check "<All> is on display" "<All>" get-text frmMain comboGroup

must "Bookmarks > Import" menu frmMain "Bookmarks/Import"
must "the dialog again" wait-visible frmImport
must "Select All" click frmImport btnIESelectAll
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "the notice counts the one there already" "2 bookmarks were added to your vault; 1 was already in it." \
  message-text
must "OK" answer ok
check "the others join in their groups; the first is not doubled" $'http://daily.example/\tDaily\t\t\t
http://news.example/\tHeadlines\t\t\tNews
http://tool.example/\tHammer\t\t\tTools\n'"$SAMPLE_ROW" list-rows frmMain lvwBookmarks
check "the groups in the selector, sorted" $'<Default>\n<All>\nNews\nTools' combo-rows frmMain comboGroup

# The Netscape page: the search finds the profile through Netscape 6's entry.
must "Import" click frmMain btnImport
must "the dialog" wait-visible frmImport
must "the Netscape page" key frmImport ImportPagesTabs 0x27
for ((i = 0; i < 300; i++)); do [ "$(drv list-count frmImport gridNSUserProfiles 2>/dev/null)" == 1 ] && break; sleep 0.2; done
check "the profile" "john"$'\t'"$ns_file" list-rows frmImport gridNSUserProfiles
check "its bookmarks, decoded, in their folders" $'http://kept.example/\t\tKept
http://mail.example/\tMail\tMail & more' list-rows frmImport lvwNSBookmarks
check "the cache" "$ns_file" reg-read 'HKCU\Software\Korvath\Netscape' '1. john'
shot import-netscape.png
must "the mail bookmark" list-select frmImport lvwNSBookmarks 1
must "ticked" key frmImport lvwNSBookmarks 0x20
must "the removal box" click frmImport cbxRemoveFromBrowser
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "asked once, naming what leaves which browser" \
  "After the import these leave your browser:\n1 bookmark from the bookmark file $ns_file\n\nRemove them from the browser?" \
  message-text
must "Yes" answer yes
check "the notice" "1 bookmark was added to your vault; 0 were already in it." message-text
must "OK" answer ok
check_match "the Netscape bookmark is in the vault" $'http://mail.example/\tMail & more\t\t\tMail' list-rows frmMain lvwBookmarks
lines=$(tr -d '\r' <"$profile/bookmark.htm")
[[ "$lines" != *mail.example* && "$lines" == *kept.example* && "$lines" == *'<DT><H3>Mail</H3>'* ]] \
  || fail "the bookmark file: [$lines]"
grep -q $'kept.example/">Kept</A>\r$' "$profile/bookmark.htm" || fail "the file's lines end in CR LF"
ok "its link line left the file, the rest stayed"
[ -f "$drive_c/favs/Daily.url" ] || fail "an unticked favorite was removed"
ok "favorites not ticked this time stay"

# Cancel on the Netscape page; the next start opens there.
must "Import" click frmMain btnImport
must "the dialog" wait-visible frmImport
check "the Netscape page is still active" 1 visible frmImport lvwNSBookmarks
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
check "the page is remembered" Netscape reg-read 'HKLM\Software\zov' Browser
must "close" close frmMain
must "answer Yes" answer yes
wait_vault_end 20

start_vault
log_in "import-pass"
check "the imported bookmarks after a restart" $'http://daily.example/\tDaily\t\t\t
http://mail.example/\tMail & more\t\t\tMail
http://news.example/\tHeadlines\t\t\tNews
http://tool.example/\tHammer\t\t\tTools\n'"$SAMPLE_ROW" list-rows frmMain lvwBookmarks
must "Import" click frmMain btnImport
must "the dialog" wait-visible frmImport
check "it opens on the Netscape page" 1 visible frmImport lvwNSBookmarks
check "from the cache" "john"$'\t'"$ns_file" list-rows frmImport gridNSUserProfiles
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport

# A favorite imported with the removal box ticked leaves the favorites folder; the others stay.
printf '[InternetShortcut]\r\nURL=http://extra.example/\r\n' >"$drive_c/favs/Extra.url"
must "Import" click frmMain btnImport
must "the dialog" wait-visible frmImport
must "the Internet Explorer page" key frmImport ImportPagesTabs 0x25
check_match "the new favorite is listed second" $'^Daily\t[^\n]*\nExtra\t' list-rows frmImport lvwIEBookmarks
must "the new favorite" list-select frmImport lvwIEBookmarks 1
must "ticked" key frmImport lvwIEBookmarks 0x20
check "the removal box is free" "enabled unchecked" state frmImport cbxRemoveFromBrowser
must "the removal box" click frmImport cbxRemoveFromBrowser
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check "the question" \
  "After the import these leave your browser:\n1 favorite from Internet Explorer\n\nRemove them from the browser?" \
  message-text
must "Yes" answer yes
must "the notice" answer ok
check_match "the favorite is in the vault" $'http://extra.example/\tExtra\t\t\t' list-rows frmMain lvwBookmarks
[ ! -e "$drive_c/favs/Extra.url" ] || fail "the imported favorite is still in the favorites folder"
[ -f "$drive_c/favs/Daily.url" ] && [ -f "$drive_c/favs/News/Headlines.url" ] || fail "an unticked favorite went"
ok "the imported favorite left the favorites folder, the others stayed"

# The keyboard changes the pages: Ctrl+Tab and Ctrl+Page Down to the next, Ctrl+Shift+Tab and Ctrl+Page Up
# back; the drives box takes two characters and applies its rule when the focus leaves it.
must "Import" click frmMain btnImport
must "the dialog" wait-visible frmImport
check "on the Internet Explorer page" 1 visible frmImport lvwIEBookmarks
for step in "ctrl+Tab Netscape lvwNSBookmarks" "ctrl+shift+Tab Internet-Explorer lvwIEBookmarks" \
  "ctrl+Next Netscape lvwNSBookmarks" "ctrl+Prior Internet-Explorer lvwIEBookmarks" \
  "ctrl+Tab Netscape lvwNSBookmarks"; do
  read -r keys page list <<<"$step"
  xdotool key "$keys"
  for ((i = 0; i < 50; i++)); do [ "$(drv visible frmImport "$list" 2>/dev/null)" == 1 ] && break; sleep 0.1; done
  check "$keys: the $page page" 1 visible frmImport "$list"
done
must "into the drives box" focus frmImport cbxDrives
must "emptied" set-text frmImport cbxDrives ""
must "three letters typed" type frmImport cbxDrives xyz
sleep 1 # the characters are posted; a reading is answered before them
check "the box takes two" "xy" get-text frmImport cbxDrives
must "emptied again" set-text frmImport cbxDrives ""
must "one letter typed" type frmImport cbxDrives e
sleep 1
check "one letter" "e" get-text frmImport cbxDrives
must "the focus leaves it" focus frmImport edtSelectedProfile
for ((i = 0; i < 50; i++)); do [ "$(drv get-text frmImport cbxDrives 2>/dev/null)" == E: ] && break; sleep 0.1; done
check "e becomes E:" "E:" get-text frmImport cbxDrives
check "and joins the drives" $'C:\nE:' combo-rows frmImport cbxDrives
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
