# Opening a bookmark with a user name: the reminder shows on top with its user name and password, the
# main window hides, the address goes to the browser as one argument; CLOSE hides the reminder.
source "$(dirname "$0")/../lib.sh"

# The "browser" is the fake AOL window, which shows its arguments as texts.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v DefBrowser /d "$(winepath -w "$QL_FAKE_AOL")" /f >/dev/null 2>&1
start_vault
first_run "remind-pass"
add_group Work
add_bookmark "http://www.bank.example/a b" "Bank" "jdoe" "s3cret"
add_bookmark "http://www.plain.example/" "Plain" "" ""
must "double click the bank row" list-dblclick frmMain lvwBookmarks 0
must "the reminder shows" wait-visible frmReminder
check "its caption" "Quillory Reminder" caption frmReminder
check "always on top" 1 topmost frmReminder
check "the user name" "jdoe" get-text frmReminder edtUserName
check "the password" "s3cret" get-text frmReminder edtPassword
must "the main window hides" wait-hidden frmMain
must "the browser starts" wait-window "America Online" 20000
check "with the address as one argument" "http://www.bank.example/a b" child-texts "America Online"
check "CLOSE button" "CLOSE" get-text frmReminder btnClose
must "CLOSE" click frmReminder btnClose
must "the reminder hides" wait-hidden frmReminder
