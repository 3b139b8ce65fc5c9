# The one qlsetup.exe in a fresh prefix: the agreement by keyboard, Browse (Cancel, then through the
# list to a folder several levels deep), both shortcuts, Install, Enter on the completion panel. Then the files, the uninstaller, the registry entries, the shortcuts' targets,
# the profile cache, the vault's password dialog and Notepad with the readme.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

# A Netscape profile for the search to find, and folders for the chooser to walk through.
mkdir -p "$WINEPREFIX/drive_c/Program Files/Netscape/Users/john" "$WINEPREFIX/drive_c/Apps/Tools"
echo '<DL><p>' >"$WINEPREFIX/drive_c/Program Files/Netscape/Users/john/bookmark.htm"

started=$(date +%s.%N)
start_setup
# The agreement by keyboard: Tab and Shift+Tab leave its text, Alt+A agrees.
must "the agreement shows" wait-window "License Agreement & Disclaimer" 30000
sleep 1
shot agreement Form4
read -r ax ay _ _ <<<"$(drv rect Form4)"
xdotool mousemove $((ax + 120)) $((ay + 120)) click 1
sleep 0.3
agreement=$'Form4\tLicense Agreement & Disclaimer'
check "a click puts the focus in the agreement's text" "$agreement"$'\tMemo1' foreground
xdotool key Tab
sleep 0.3
check "Tab leaves the text for Agree" "$agreement"$'\tButton1' foreground
xdotool key shift+Tab
sleep 0.3
check "Shift+Tab goes back into the text" "$agreement"$'\tMemo1' foreground
xdotool key shift+Tab
sleep 0.3
check "and Shift+Tab leaves it backwards, for Cancel" "$agreement"$'\tButton2' foreground
xdotool key alt+a
must "Alt+A agrees: the installation window shows" wait-window "Installation" 10000
check "the default folder" 'C:\Program Files\Qlvault' get-text Form1 Edit1
setup_elevated=$(drv elevated Form1) || fail "the installer's rights cannot be read"
echo "the installer runs with raised rights: $setup_elevated"
check "the installation window's client area" "347 184" client Form1
shot installation Form1
shot backdrop

must "Browse" click Form1 BitBtn1
must "the folder chooser" wait-window "Choose Installation Directory" 10000
check "it opens on the folder typed in" 'C:\Program Files\Qlvault' get-text Form3 Edit1
check "its drive" 'C:' get-text Form3 DriveComboBox1
# The drive box by keyboard: an arrow key moves its selection but not the list, which follows the drive
# once it is chosen (the box left).
chooser=$'Form3\tChoose Installation Directory'
for ((i = 0; i < 8; i++)); do
    [ "$(drv foreground 2>/dev/null)" == "$chooser"$'\tDriveComboBox1' ] && break
    xdotool key Tab
    sleep 0.3
done
check "Tab reaches the drive box" "$chooser"$'\tDriveComboBox1' foreground
rows_before=$(drv list-rows Form3 DirectoryListBox1)
xdotool key Down
sleep 0.5
[ "$(drv get-text Form3 DriveComboBox1)" != 'C:' ] && ok "Down moves the drive box" || fail "Down did not move the drive box"
check "but the list stays where it was" "$rows_before" list-rows Form3 DirectoryListBox1
check "and so does the field" 'C:\Program Files\Qlvault' get-text Form3 Edit1
xdotool key Tab
sleep 0.5
check_match "the drive left chosen: the field follows it" '^[D-Z]:\\qlvault$' get-text Form3 Edit1
must "a folder typed in the chooser" set-text Form3 Edit1 'C:\Elsewhere'
must "Cancel" click Form3 BitBtn2
sleep 0.5
check "Cancel leaves the field as it was" 'C:\Program Files\Qlvault' get-text Form1 Edit1
check "the focus is back in the installation window" $'Form1\tInstallation\tEdit1' foreground

must "Browse again" click Form1 BitBtn1
must "the folder chooser" wait-window "Choose Installation Directory" 10000
check_match "the list opens on the nearest folder that exists, C:\Program Files" '^\.\.' list-rows Form3 DirectoryListBox1
must "up to C:" list-dblclick Form3 DirectoryListBox1 0
sleep 0.5
check "the root of C: gives one backslash" 'C:\qlvault' get-text Form3 Edit1
rows=$(drv list-rows Form3 DirectoryListBox1)
row=$(printf '%s\n' "$rows" | grep -n -x 'Apps' | cut -d: -f1)
[ -n "$row" ] || fail "the list shows no Apps folder: [$rows]"
must "open Apps" list-dblclick Form3 DirectoryListBox1 $((row - 1))
sleep 0.5
check "the field follows" 'C:\Apps\qlvault' get-text Form3 Edit1
check "the list shows .. and Tools" $'..\nTools' list-rows Form3 DirectoryListBox1
must "open Tools" list-dblclick Form3 DirectoryListBox1 1
sleep 0.5
check "the field follows again" 'C:\Apps\Tools\qlvault' get-text Form3 Edit1
must "a folder below it, typed" set-text Form3 Edit1 'C:\Apps\Tools\Quillory\Vault'
must "OK" click Form3 BitBtn1
sleep 0.5
check "the folder is handed to the installation window" 'C:\Apps\Tools\Quillory\Vault' get-text Form1 Edit1
check "and the focus with it" $'Form1\tInstallation\tEdit1' foreground

ticks_and_install
answer_profile_search panel
finish_install enter
echo "install took $(echo "$(date +%s.%N) - $started" | bc) s (with the windows and the drive search)"

install_unix="$WINEPREFIX/drive_c/Apps/Tools/Quillory/Vault"
for f in qlvault.exe qlhelp.htm readme.txt; do
    [ -f "$install_unix/$f" ] || fail "$f is not in the install folder"
done
cmp -s "$install_unix/qlvault.exe" "$QL_VAULT" || fail "the installed vault is not the one built"
ok "the three files are in the install folder, the vault as built"
for f in qlconnect.exe com.korvath.quillory.json com.korvath.quillory.firefox.json quillory.xpi extension/manifest.json \
    extension/background.js extension/icon-48.png; do
    [ -f "$install_unix/$f" ] || fail "$f is not in the install folder"
done
cmp -s "$install_unix/qlconnect.exe" "${QL_VAULT%/vault/ui/win32/qlvault.exe}/connect/qlconnect.exe" ||
    fail "the installed qlconnect.exe is not the one built"
unzip -l "$install_unix/quillory.xpi" | grep -q ' manifest.json$' || fail "the packed extension holds no manifest.json"
cmp -s "$install_unix/quillory.xpi" "${QL_VAULT%/vault/ui/win32/qlvault.exe}/browser/quillory.xpi" ||
    fail "the installed quillory.xpi is not the one built"
for k in 'Google\Chrome' 'Microsoft\Edge' 'Chromium' 'BraveSoftware\Brave-Browser' 'Vivaldi'; do
    check "$k finds the host" 'C:\Apps\Tools\Quillory\Vault\com.korvath.quillory.json' \
        reg-read "HKLM\Software\\$k\NativeMessagingHosts\com.korvath.quillory" ""
done
check "Firefox finds the host" 'C:\Apps\Tools\Quillory\Vault\com.korvath.quillory.firefox.json' \
    reg-read 'HKLM\Software\Mozilla\NativeMessagingHosts\com.korvath.quillory' ""
ok "the browser connection is installed: the host, its manifests, the extension unpacked and packed, the browsers' keys"
[ -f "$WINEPREFIX/drive_c/windows/unql.exe" ] && ok "unql.exe is in the Windows folder" || fail "no unql.exe in the Windows folder"
for f in qlvault.exe qlhelp.htm readme.txt unql.exe; do
    [ -e "$USER_DIR/Temp/$f" ] && fail "$f was left in the temporary folder"
done
ok "the temporary folder is clean"

check "installdir" 'C:\Apps\Tools\Quillory\Vault' reg-read "$VAULT_KEY" installdir
check "the uninstall entry's name" "Quillory" reg-read "$UNINSTALL_KEY" Displayname
check "its command" 'C:\windows\unql.exe' reg-read "$UNINSTALL_KEY" UninstallString
check "its icon" 'C:\Apps\Tools\Quillory\Vault\qlvault.exe' reg-read "$UNINSTALL_KEY" DisplayIcon
check "its folder" 'C:\Apps\Tools\Quillory\Vault' reg-read "$UNINSTALL_KEY" InstallLocation
check "no change offered" "1" reg-read "$UNINSTALL_KEY" NoModify

check "the desktop shortcut" 'C:\Apps\Tools\Quillory\Vault\qlvault.exe' link-target "$DESKTOP\\Quillory.lnk"
[ -f "$HOME/Quillory.lnk" ] && ok "it lies in the test's home" || fail "no Quillory.lnk in HOME"
check "the Start menu's vault" 'C:\Apps\Tools\Quillory\Vault\qlvault.exe' link-target "$START_GROUP\\Quillory.lnk"
check "its help page" 'C:\Apps\Tools\Quillory\Vault\qlhelp.htm' link-target "$START_GROUP\\qlhelp.lnk"
check "its readme" 'C:\Apps\Tools\Quillory\Vault\readme.txt' link-target "$START_GROUP\\ReadMe.lnk"
check "its uninstaller" 'C:\windows\unql.exe' link-target "$START_GROUP\\Uninstall.lnk"
[ -e "$HOME/qlvault.lnk" ] || [ -e "$START_GROUP_UNIX/qlvault.lnk" ] && fail "a shortcut kept its first name"
ok "no shortcut kept its first name"

check_match "the profile cache" $'^1\\. john\tREG_SZ\tC:\\\\Program Files\\\\Netscape\\\\Users\\\\john\\\\bookmark\\.htm$' \
    reg-values 'HKCU\Software\Korvath\Netscape'

must "the vault asks for its first password" wait-window "Enter Password Information" 30000
check "the vault runs with the user's own rights, not the installer's" 0 elevated frmPassword
must "Notepad shows the readme" wait-window "readme.txt - Notepad" 30000
shot completion
