# Copy User Name and Copy Password: the field on the clipboard as another program reads it, kept out of
# the clipboard history, gone again after the set seconds; another program's text put there since stays;
# Ctrl+Shift+C from the list; the reminder's two buttons; a copied bookmark block leaves after the time too.
source "$(dirname "$0")/../lib.sh"

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v ClipboardClear /t REG_DWORD /d 5 /f >/dev/null 2>&1
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v DefBrowser /d "$(winepath -w "$QL_FAKE_AOL")" /f >/dev/null 2>&1
start_vault
first_run "copy-pass"
add_group Work
add_bookmark "http://www.bank.example/" "Bank" "jdoe" "s3cret-Pw"

must "select the bank" list-select frmMain lvwBookmarks 0
must "Edit > Copy User Name" menu frmMain "Edit/Copy User Name"
sleep 1
check "the user name is on the clipboard" "jdoe" clipboard-text
sleep 6
must_not "five seconds later the clipboard is empty" clipboard-text

must "Edit > Copy Password" menu frmMain "Edit/Copy Password"
sleep 1
check "the password is on the clipboard" "s3cret-Pw" clipboard-text
must "another program puts its text there" set-clipboard "their own text"
sleep 6
check "their text stays" "their own text" clipboard-text

must "the list has the focus" focus frmMain lvwBookmarks
must "select the bank" list-select frmMain lvwBookmarks 0
xdotool key ctrl+shift+c
sleep 1
check "Ctrl+Shift+C copies the password" "s3cret-Pw" clipboard-text
sleep 6
must_not "and it goes again" clipboard-text

must "Edit > Copy (the bookmark block)" menu frmMain "Edit/Copy"
sleep 1
check_match "the block is on the clipboard" '^QLCOPYBEGIN' clipboard-text
sleep 6
must_not "the block, which holds the password, goes too" clipboard-text

must "double click the bank row" list-dblclick frmMain lvwBookmarks 0
must "the reminder shows" wait-visible frmReminder
check "its button Copy User Name" "Copy &User Name" get-text frmReminder btnCopyUserName
must "Copy Password on the reminder" click frmReminder btnCopyPassword
sleep 1
check "the reminder's password is on the clipboard" "s3cret-Pw" clipboard-text
sleep 6
must_not "and goes after the time" clipboard-text
must "CLOSE" click frmReminder btnClose
must "the reminder hides" wait-hidden frmReminder
