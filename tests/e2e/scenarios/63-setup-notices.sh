# qlsetup.exe while the vault runs: its notice, and the installation goes on to the agreement;
# Cancel there ends the installer without changes, its unpacked files taken away again. A second run whose vault program cannot be put
# into the temporary folder ends with the error message, before the uninstall entry is written.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

start_vault
must "the vault runs" wait-window "Enter Password Information" 20000
start_setup
check "the running-vault notice" "Please be sure that another version of Quillory is not currently running on your system." \
    message-text 20000
must "OK" answer ok
must "the agreement follows" wait-window "License Agreement & Disclaimer" 20000
must "Cancel" click Form4 Button2
wait_gone "$setup_pid" 20 "qlsetup.exe"
must_not "no install folder recorded" reg-read "$VAULT_KEY" installdir
must_not "no uninstall entry" reg-read "$UNINSTALL_KEY" Displayname
[ -e "$WINEPREFIX/drive_c/Program Files/Qlvault" ] && fail "an install folder was made"
ok "nothing was installed"
for f in qlvault.exe qlhelp.htm readme.txt unql.exe; do
    [ -e "$USER_DIR/Temp/$f" ] && fail "the cancelled setup left $f in the temporary folder"
done
ok "the cancelled setup took its unpacked files away again"
kill_vault

# A folder in the way of the vault program in the temporary folder: it cannot be unpacked or copied.
mkdir -p "$USER_DIR/Temp/qlvault.exe"
start_setup
agree
must "Install" click Form1 BitBtn3
answer_profile_search
check_match "the error message" '^There was an error installing Quillory\.' message-text 30000
must "OK" answer ok
wait_gone "$setup_pid" 20 "qlsetup.exe"
check "installdir was written before the copy" 'C:\Program Files\Qlvault' reg-read "$VAULT_KEY" installdir
must_not "no uninstall entry" reg-read "$UNINSTALL_KEY" Displayname
[ -e "$WINEPREFIX/drive_c/windows/unql.exe" ] && fail "the uninstaller was copied"
ok "nothing was copied"
