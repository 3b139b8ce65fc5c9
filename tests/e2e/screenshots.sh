# Screenshots of the password dialog, the login panel, the full view, the bookmark dialog, the full view
# with two groups, the Export button's menu and the Netscape file chooser, the Options dialog and its Change Password dialog, the capture chooser and the reminder
# on a 1024 x 768 Wine desktop with its task bar, written to $QL_SHOTS. Run by `scripts/e2e.sh --screenshots`.
source "$(dirname "$0")/lib.sh"

wine reg add 'HKCU\Software\Wine\Explorer\Desktops\Quillory' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
wineserver -w # the desktop that reg started had no task bar yet

start_on_desktop() {
    wine explorer /desktop=Quillory,1024x768 "$QL_VAULT" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    vault_pid=$!
}

# The program runs under explorer here: end every program of the prefix (the server saves the registry).
kill_windows() {
    wineserver -k
    wineserver -w
}

shot() {
    sleep 1.5 # let the windows paint
    import -window root "$QL_SHOTS/$1" || fail "cannot take $1"
    ok "took $1"
}

start_on_desktop
must "password dialog" wait-window "Enter Password Information" 20000
must "focus stays in the first entry" set-text frmPassword edtPassword "secret"
shot password-dialog.png
must "confirm" set-text frmPassword edtPassConfirm "secret"
must "OK" click frmPassword btnOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
kill_windows

# Opening a bookmark starts the fake AOL window instead of a browser.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v DefBrowser /d "$(winepath -w "$QL_FAKE_AOL")" /f >/dev/null 2>&1
# Two Netscape profiles for the export's file chooser.
for profile in default work; do
    mkdir -p "$WINEPREFIX/drive_c/Netscape/Users/$profile"
    printf '<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n<TITLE>Bookmarks</TITLE>\r\n<DL><p>\r\n</DL><p>\r\n' \
        >"$WINEPREFIX/drive_c/Netscape/Users/$profile/bookmark.htm"
done
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v NetscapePath /d 'C:\Netscape\' /f >/dev/null 2>&1
start_on_desktop
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type" set-text frmMain Edit1 "secret"
shot login-panel.png
must "OK" click frmMain btnPasswordOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
shot full-view.png
add_group Work
add_bookmark "http://www.work.example/wiki" "Team wiki" "jdoe" "w1k1pw"
add_bookmark "http://mail.work.example/" "Work mail" "jdoe" "m41lpw"
add_group Home
add_bookmark "http://www.bank.example/" "My bank" "jdoe1970" "b4nkpw"
add_bookmark "http://www.café.example/" "Café Grüße · Ελληνικά · 中文" "Zoë" "c4f3pw"
must "Add" click frmMain btnAdd
must "the bookmark dialog" wait-visible frmAddWebSite
must "address" set-text frmAddWebSite edtSiteAddress "http://www.recipes.example/"
must "description" set-text frmAddWebSite edtSiteDesc "Recipes"
must "user name" set-text frmAddWebSite edtUserName "cook"
must "password" set-text frmAddWebSite edtPassword "r3c1pes"
shot bookmark-dialog.png
must "OK" click frmAddWebSite btnOK
must "the dialog goes" wait-hidden frmAddWebSite
must "show <All>" select frmMain comboGroup "<All>"
shot full-view-groups.png
must "select two rows" list-select frmMain lvwBookmarks 1 2
must "Export" click frmMain btnExport
shot export-menu.png
xdotool key n # Netscape
check "the question" "Export the selected bookmarks to Netscape?" message-text
must "Yes" answer yes
must "the bookmark file chooser" wait-visible frmExportNetscape
shot export-netscape.png
must "cancel it" click frmExportNetscape btnCancel
must "it goes" wait-hidden frmExportNetscape
must "Options" click frmMain btnOptions
must "the Options dialog" wait-visible frmOptions
shot options.png
must "Change Password" click frmOptions btnChangePassword
check "the change dialog" "Change Password" caption frmPassword
must "the current password" set-text frmPassword edtCurrent "secret"
shot change-password.png
must "cancel it" click frmPassword btnCancel
must "it goes" wait-hidden frmPassword
must "close it" close frmOptions
must "it goes" wait-hidden frmOptions

wine "$QL_FAKE_BROWSER" Netscape '"http://www.news.example/today","News"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
wine "$QL_FAKE_BROWSER" IExplore '"http://www.shop.example/cart","Shop"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
must "fake Netscape" wait-window "qlfakebrowser Netscape" 20000
must "fake Internet Explorer" wait-window "qlfakebrowser IExplore" 20000
must "show Home" select frmMain comboGroup Home
must "Hide" click frmMain btnHide
must "hidden" wait-hidden frmMain
xdotool key ctrl+alt+b
must "the chooser" wait-visible frmBoth 20000
shot chooser.png
must "cancel it" click frmBoth btnCancel
must "it goes" wait-hidden frmBoth
drv close "qlfakebrowser Netscape"
drv close "qlfakebrowser IExplore"

xdotool key ctrl+alt+p
must "shown again" wait-visible frmMain
must "open the bank" list-dblclick frmMain lvwBookmarks 0
must "the reminder" wait-visible frmReminder
must "the browser" wait-window "America Online" 20000
drv close "America Online"
sleep 1
shot reminder.png
kill_windows
