# unql.exe after an installation: it refuses with its message while the vault runs and removes
# nothing; Cancel changes nothing; Continue leaves no program file, shortcut, Start menu folder or
# uninstall value, and keeps a file of the user's in the install folder. The installer starts the vault
# and Notepad by quoted paths.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

install_unix="$WINEPREFIX/drive_c/Program Files/Qlvault"
# A program that an unquoted start of "C:\Program Files\Qlvault\qlvault.exe" would run instead.
cp "$QL_FIXTURE" "$WINEPREFIX/drive_c/Program.exe"
install_default ticks
must_not "the vault is started by its quoted path, never C:\Program.exe" wait-window Fixture 3000
first_run "gone-soon"
must "Notepad shows the readme" wait-window "readme.txt - Notepad" 30000
must "close Notepad" close "readme.txt - Notepad"
echo "my own notes" >"$install_unix/notes.txt"

# everything_in_place WHAT: what the installer and the vault made is all there.
everything_in_place() {
    for f in qlvault.exe qlhelp.htm readme.txt notes.txt; do [ -f "$install_unix/$f" ] || fail "$1: $f is gone"; done
    [ -f "$HOME/Quillory.lnk" ] && [ -d "$START_GROUP_UNIX" ] || fail "$1: a shortcut is gone"
    drv reg-read "$VAULT_KEY" Password >/dev/null || fail "$1: the vault's key is gone"
    drv reg-read "$UNINSTALL_KEY" UninstallString >/dev/null || fail "$1: the uninstall entry is gone"
    ok "$1: everything is in place"
}

start_unql
must "the uninstaller" wait-window "Uninstall Quillory" 20000
sleep 1
shot uninstaller Form1
must "Continue while the vault runs" click Form1 BitBtn3
check_match "it refuses" '^There was an error uninstalling Quillory\.\\n\\nPossible causes:' message-text 10000
must "OK" answer ok
wait_gone "$unql_pid" 20 "unql.exe"
everything_in_place "after the refusal"

must "close the vault" close frmMain
must "it asks" message-text 10000
must "Yes" answer yes
for ((i = 0; i < 50; i++)); do drv wait-hidden frmMain 200 >/dev/null 2>&1 && break; sleep 0.2; done

start_unql
must "the uninstaller again" wait-window "Uninstall Quillory" 20000
must "Cancel" click Form1 BitBtn2
wait_gone "$unql_pid" 20 "unql.exe"
everything_in_place "after Cancel"

started=$(date +%s.%N)
start_unql
must "the uninstaller once more" wait-window "Uninstall Quillory" 20000
must "Continue" click Form1 BitBtn3
wait_shown Form1 pnlComplete 30
echo "uninstall took $(echo "$(date +%s.%N) - $started" | bc) s (from the start of unql.exe to its completion panel)"
check "it says so" "Uninstall Completed Successfully!" get-text Form1 Label3
shot uninstalled Form1
must "Exit" click Form1 Button1
wait_gone "$unql_pid" 20 "unql.exe"

for f in qlvault.exe qlhelp.htm readme.txt; do [ -e "$install_unix/$f" ] && fail "$f is left"; done
ok "no program file is left"
for f in qlconnect.exe com.korvath.quillory.json quillory.xpi extension; do [ -e "$install_unix/$f" ] && fail "$f is left"; done
must_not "Chrome's host entry is gone" reg-read 'HKLM\Software\Google\Chrome\NativeMessagingHosts\com.korvath.quillory' ""
must_not "Firefox's host entry is gone" reg-read 'HKLM\Software\Mozilla\NativeMessagingHosts\com.korvath.quillory' ""
ok "the browser connection is gone: its files and the browsers' keys"
[ "$(cat "$install_unix/notes.txt" 2>/dev/null)" == "my own notes" ] && ok "the user's file stays, and its folder" ||
    fail "the user's file is gone"
[ -e "$HOME/Quillory.lnk" ] && fail "the desktop shortcut is left"
[ -e "$START_GROUP_UNIX" ] && fail "the Start menu folder is left: $(ls "$START_GROUP_UNIX")"
ok "no shortcut and no Start menu folder"
must_not "the vault's key is gone" reg-read "$VAULT_KEY" installdir
[ -z "$(values_of "$UNINSTALL_KEY")" ] && ok "no uninstall value is left" || fail "uninstall values: $(values_of "$UNINSTALL_KEY")"
must_not "no start-up value" reg-read "$RUN_KEY" Bookmarks
