# The selected bookmarks handed to the browsers: into a Netscape bookmark file chosen among the profiles
# found (a new folder for their group, before the file's separator) and as Internet Explorer favorites
# in a folder made for their group. User names and passwords stay in the vault.
source "$(dirname "$0")/../lib.sh"

c="$WINEPREFIX/drive_c"
mkdir -p "$c/Netscape/Users/me" "$c/Favorites"
printf '<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<DL><p>\r\n    <HR>\r\n</DL><p>\r\n' \
    >"$c/Netscape/Users/me/bookmarks.html"
start_vault
first_run "browsers-pass"
# The folders are settings that the vault reads at its start.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v NetscapePath /d 'C:\Netscape\' /f >/dev/null 2>&1
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v IEPath /d 'C:\Favorites\' /f >/dev/null 2>&1
must "File > Exit" menu frmMain "File/Exit"
must "answer Yes" answer yes
wait_vault_end 20
start_vault
log_in "browsers-pass"
add_group Work
add_bookmark "http://www.one.example/" "One: first" "u1" "secret-one"
add_bookmark "http://www.two.example/" "Two" "u2" "secret-two"
must "select both" list-select frmMain lvwBookmarks 0 1

must "Bookmarks > Export > Netscape" menu frmMain "Bookmarks/Export/Netscape"
check "the question" "Export the selected bookmarks to Netscape?" message-text
must "Yes" answer yes
must "the file chooser" wait-visible frmExportNetscape
check "the profile's file, selected" $'C:\\Netscape\\Users\\me\\bookmarks.html' list-rows frmExportNetscape lbxBookmarkFiles
check "selected" "0" list-selected frmExportNetscape lbxBookmarkFiles
must "OK" click frmExportNetscape btnOK
check "done" "Selected bookmarks have been exported." message-text
must "OK" answer ok
want=$'<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<DL><p>\r\n'
want+=$'<HR>\r\n<DT><H3 FOLDED ADD_DATE="924536278">Work</H3>\r\n<DL><p>\r\n'
want+=$'<DT><A HREF="http://www.one.example/">One: first</A>\r\n<DT><A HREF="http://www.two.example/">Two</A>\r\n'
want+=$'</DL><p>\r\n    <HR>\r\n</DL><p>\r\n'
got=$(cat "$c/Netscape/Users/me/bookmarks.html"; echo x)
[ "${got%x}" == "$want" ] || fail "the bookmark file: [$(od -c "$c/Netscape/Users/me/bookmarks.html" | head -30)]"
ok "one new folder Work, before the separator, with both bookmarks in list order"
ls "$c/Netscape/Users/me" | grep -qv '^bookmarks.html$' && fail "something was left beside the file: $(ls "$c/Netscape/Users/me")"

export_to_internet_explorer
for f in "One first.URL:http://www.one.example/" "Two.URL:http://www.two.example/"; do
    name=${f%%:*} url=${f#*:}
    [ "$(cat "$c/Favorites/Work/$name" 2>/dev/null)" == $'[InternetShortcut]\r\nURL='"$url"$'\r' ] ||
        fail "$name: [$(cat "$c/Favorites/Work/$name" 2>&1)]"
done
ok "two favorites in the folder made for Work, the colon left out of the name"
grep -rq secret "$c/Favorites" "$c/Netscape" && fail "a password left the vault"
ok "no password left the vault"

# Addresses beyond ASCII: one that the ANSI code page (Windows-1252 here) holds is written in it, one
# that it cannot hold in ASCII with its exact text in UTF-7 beside it, as Windows writes them. Exported
# twice, each favorite is found again and none gets a second file.
add_bookmark $'http://example.org/cr\xc3\xa8me' $'Cr\xc3\xa8me' "" ""
add_bookmark $'http://b\xc3\xbccher.example/\xe6\x97\xa5\xe6\x9c\xac' "Books" "" ""
must "select all four" list-select frmMain lvwBookmarks 0 1 2 3
export_to_internet_explorer
export_to_internet_explorer
want_creme=$'[InternetShortcut]\r\nURL=http://example.org/cr\xe8me\r\n'
got=$(cat "$c/Favorites/Work/Cr"$'\xc3\xa8'"me.URL" 2>/dev/null; echo x)
[ "${got%x}" == "$want_creme" ] || fail "the favorite in the code page: [$(od -c "$c/Favorites/Work/"Cr*me.URL | head)]"
ok "an address in the code page written in it"
want_books=$'[InternetShortcut]\r\nURL=http://xn--bcher-kva.example/%E6%97%A5%E6%9C%AC\r\n'
want_books+=$'[InternetShortcut.W]\r\nURL=http://b+APw-cher.example/+ZeVnLA-\r\n'
got=$(cat "$c/Favorites/Work/Books.URL" 2>/dev/null; echo x)
[ "${got%x}" == "$want_books" ] || fail "the favorite beyond the code page: [$(od -c "$c/Favorites/Work/Books.URL" | head)]"
ok "an address beyond it in ASCII, with its exact text in [InternetShortcut.W]"
n=$(ls "$c/Favorites/Work" | wc -l)
[ "$n" == 4 ] || fail "exported twice, the folder holds: $(ls "$c/Favorites/Work")"
ok "exported twice, four favorites and no second file of any"
