# The hot keys while a dialog of the vault (Edit, Options) is open: the unhide key neither hides nor locks the window and
# the add key adds nothing. In Options the keys are free, so the unhide key typed into its field sets the
# field, and the new key works after OK. Options opens with the focus off its hot-key fields; a label's Alt
# and letter leaves a hot-key field without changing its key; a key of one modifier is refused. The Options
# header shows the program's icon.
source "$(dirname "$0")/../lib.sh"

wine "$QL_FAKE_BROWSER" IExplore '"http://ie.example/modal","Modal page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Internet Explorer up" wait-window "qlfakebrowser IExplore" 20000

start_vault
first_run "modal-pass"
sleep 1
kill_vault
# Without the password kept, a hide would lock the window.
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v KeepPass /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_vault
log_in "modal-pass"

must "select the sample" list-select frmMain lvwBookmarks 0
must "Edit" click frmMain btnEdit
must "the bookmark dialog shows" wait-visible frmAddWebSite
check "it is the edit one" "Edit Bookmark" caption frmAddWebSite
xdotool key ctrl+alt+p
sleep 1
check "the unhide key leaves the main window shown" 1 visible frmMain
check "and unlocked" Quillory caption frmMain
check "the dialog stays" 1 visible frmAddWebSite
xdotool key ctrl+alt+b
must "the add key captures nothing while the dialog is up" no-message 2500
must "Cancel" click frmAddWebSite btnCancel
must "the dialog goes" wait-hidden frmAddWebSite
check "only the sample row" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks

must "Options" click frmMain btnOptions
must "the Options dialog shows" wait-visible frmOptions
check_match "the header's icon" $'(^|\n)imgLogo\tStatic\tvisible' controls frmOptions
sleep 0.5
check "Options opens with the focus off the hot-key fields" $'frmOptions\tOptions\tcbxLoadOnStartup' foreground
xdotool key ctrl+alt+p
sleep 1
check "the unhide key does not hide the main window" 1 visible frmMain
check "nor lock it" Quillory caption frmMain
check "Options stays" 1 visible frmOptions
# A label's Alt and letter moves the focus out of a hot-key field as from any other control, and the
# field keeps its key.
xdotool key alt+u
sleep 0.5
check "Alt+U reaches the unhide field" $'frmOptions\tOptions\thotkeyUnhide' foreground
xdotool key alt+n
sleep 0.5
check "Alt+N from there reaches the Netscape folder" $'frmOptions\tOptions\tfolderLuNSBkMks' foreground
xdotool key alt+u
sleep 0.3
xdotool key alt+i
sleep 0.5
check "Alt+I from there reaches the Internet Explorer folder" $'frmOptions\tOptions\tfolderLUIEFavorites' foreground
must "OK" click frmOptions btnOK
must "OK is taken without a question" no-message 1500
must "Options goes" wait-hidden frmOptions
check "the unhide key is still the one it was" "Ctrl+Alt+P" reg-read "$VAULT_KEY" ActivateKey

# A hot key of one modifier with a letter is refused; two modifiers are taken.
must "Options again" click frmMain btnOptions
must "the Options dialog shows" wait-visible frmOptions
sleep 0.5
xdotool key alt+u
sleep 0.3
xdotool key ctrl+n
sleep 0.3
must "OK" click frmOptions btnOK
check "Ctrl+N is refused" "The Hot Key to Unhide would take keys that other programs and typing need.\n\nPlease choose two or more of Ctrl, Alt and Shift with a key (such as Ctrl+Alt+P), or a function key with at least one of them (such as Ctrl+F9)." message-text
must "dismiss it" answer ok
check "Options stays, the unhide field focused" $'frmOptions\tOptions\thotkeyUnhide' foreground
xdotool key ctrl+alt+u
sleep 0.5
must "OK" click frmOptions btnOK
must "Options goes" wait-hidden frmOptions
check "the key typed into the field is stored" "Ctrl+Alt+U" reg-read "$VAULT_KEY" ActivateKey
xdotool key ctrl+alt+u
must "the new unhide key hides" wait-hidden frmMain
xdotool key ctrl+alt+p
must_not "the old one does nothing" wait-visible frmMain 2000
xdotool key ctrl+alt+u
check "the new one shows the login panel" "$LOGIN_RECT" wait-window "Enter Password" 10000
kill "$fake" 2>/dev/null
