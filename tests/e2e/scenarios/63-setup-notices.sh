# qlsetup.exe while the vault runs: its notice, and the installation goes on to the agreement; Cancel
# there ends the installer without changes. A run whose install folder cannot be made ends with the
# error message naming that step, before anything is recorded. Files planted in the temporary folder
# and beside the install folder's files are never installed: what is installed is what setup carries.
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
ok "the cancelled setup left nothing in the temporary folder"
kill_vault

# A file where the install folder should be: the folder cannot be made, the message names it, and
# nothing is recorded or copied.
mkdir -p "$WINEPREFIX/drive_c/Program Files"
echo "not a folder" >"$WINEPREFIX/drive_c/Program Files/Qlvault"
start_setup
agree
must "Install" click Form1 BitBtn3
answer_profile_search
check_match "the error message names the step" '^There was an error installing Quillory\.\\n\\nSetup could not create the folder C:\\Program Files\\Qlvault\.' message-text 30000
must "OK" answer ok
wait_gone "$setup_pid" 20 "qlsetup.exe"
must_not "no install folder recorded" reg-read "$VAULT_KEY" installdir
must_not "no uninstall entry" reg-read "$UNINSTALL_KEY" Displayname
[ -e "$WINEPREFIX/drive_c/windows/unql.exe" ] && fail "the uninstaller was copied"
ls "$WINEPREFIX/drive_c/windows/" | grep -q 'ql-new' && fail "a new file was left in the Windows folder"
ok "nothing was copied, nothing left behind"
rm -f "$WINEPREFIX/drive_c/Program Files/Qlvault"

# Files planted where an earlier setup unpacked its own, and under the name setup writes a new file
# beside its place: what is installed is what setup carries, every time.
for f in qlvault.exe qlhelp.htm readme.txt unql.exe; do cp "$QL_FIXTURE" "$USER_DIR/Temp/$f"; done
mkdir -p "$WINEPREFIX/drive_c/Program Files/Qlvault"
cp "$QL_FIXTURE" "$WINEPREFIX/drive_c/Program Files/Qlvault/qlvault.exe.ql-new"
install_default
cmp -s "$WINEPREFIX/drive_c/Program Files/Qlvault/qlvault.exe" "$QL_VAULT" || fail "the installed vault is not the one built"
cmp -s "$WINEPREFIX/drive_c/windows/unql.exe" "$QL_UNQL" || fail "the installed uninstaller is not the one built"
[ -e "$WINEPREFIX/drive_c/Program Files/Qlvault/qlvault.exe.ql-new" ] && fail "the planted new file is left"
must_not "the planted program was not started" wait-window Fixture 2000
ok "the planted files were not installed"
must "the vault asks for its first password" wait-window "Enter Password Information" 30000
