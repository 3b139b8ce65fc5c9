# Another program holds the installed vault program open, as a vault running in another session
# would: setup refuses before anything changes and its window stays for another try; the uninstaller
# refuses with its message and removes nothing, the vault's password and bookmarks included. Once the
# file is free, the uninstaller removes everything and ends on its completion panel, whose Exit has
# the focus and is pressed by Enter.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

install_unix="$WINEPREFIX/drive_c/Program Files/Qlvault"
install_default ticks
first_run "held-vault"
close_vault_and_notepad
password=$(drv reg-read "$VAULT_KEY" Password) || fail "no password after the first run"

everything_in_place() {
    for f in qlvault.exe qlhelp.htm readme.txt; do [ -f "$install_unix/$f" ] || fail "$1: $f is gone"; done
    cmp -s "$install_unix/qlvault.exe" "$QL_VAULT" || fail "$1: the vault program changed"
    [ -f "$HOME/Quillory.lnk" ] && [ -d "$START_GROUP_UNIX" ] || fail "$1: a shortcut is gone"
    check "$1: the password stays" "$password" reg-read "$VAULT_KEY" Password
    check "$1: the install folder stays recorded" 'C:\Program Files\Qlvault' reg-read "$VAULT_KEY" installdir
    [ "$(count_values "$BOOKMARKS_KEY")" -ge 1 ] || fail "$1: the bookmarks are gone"
    drv reg-read "$UNINSTALL_KEY" UninstallString >/dev/null || fail "$1: the uninstall entry is gone"
    ok "$1: everything is in place"
}

wine "$QL_DRIVER" hold-file 'C:\Program Files\Qlvault\qlvault.exe' 120000 >/dev/null 2>&1 </dev/null &
holder=$!
must "another program holds qlvault.exe" wait-window "qldriver holds a file" 20000

start_setup
agree
must "Install" click Form1 BitBtn3
check_match "setup refuses" '^C:\\Program Files\\Qlvault\\qlvault\.exe is in use by a program that is running\.' message-text 20000
must "OK" answer ok
must "the installation window stays" wait-window "Installation" 5000
everything_in_place "after setup's refusal"
must "Quit" click Form1 BitBtn2
wait_gone "$setup_pid" 20 "qlsetup.exe"

start_unql
must "the uninstaller" wait-window "Uninstall Quillory" 20000
must "Continue" click Form1 BitBtn3
check_match "it refuses" '^There was an error uninstalling Quillory\.\\n\\nPossible causes:' message-text 10000
must "OK" answer ok
wait_gone "$unql_pid" 20 "unql.exe"
everything_in_place "after the uninstaller's refusal"

kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
must_not "the file is free" wait-window "qldriver holds a file" 3000

start_unql
must "the uninstaller again" wait-window "Uninstall Quillory" 20000
must "Continue" click Form1 BitBtn3
wait_shown Form1 pnlComplete 30
check "Exit has the focus" $'Form1\tUninstall Quillory\tButton1' foreground
must "Enter" key Form1 Button1 RETURN
wait_gone "$unql_pid" 20 "unql.exe"
for f in qlvault.exe qlhelp.htm readme.txt; do [ -e "$install_unix/$f" ] && fail "$f is left"; done
[ -e "$install_unix" ] && fail "the install folder is left"
[ -e "$HOME/Quillory.lnk" ] && fail "the desktop shortcut is left"
[ -e "$START_GROUP_UNIX" ] && fail "the Start menu folder is left"
must_not "the vault's key is gone" reg-read "$VAULT_KEY" Password
ok "everything is gone"
