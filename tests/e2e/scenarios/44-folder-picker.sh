# The Options dialog's folder picker names what it looks for, opens at the folder in the field, and goes
# back to the Options dialog, which is active again.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "pick-pass"
must "File > Options..." menu frmMain "File/Options..."
must "the options dialog" wait-visible frmOptions
must "a folder in the field" set-text frmOptions folderLUIEFavorites 'C:\windows\'
must "the folder button" click frmOptions btnIEFavorites
wait_dialog "Browse for Folder"
check_match "it names what it looks for" "Location of Internet Explorer Favorites" child-texts "Browse for Folder"
check_match "it opens at the folder in the field" $'Folder:\nwindows\n' child-texts "Browse for Folder"
xdotool key Return
for ((i = 0; i < 50; i++)); do drv child-texts "Browse for Folder" >/dev/null 2>&1 || break; sleep 0.2; done
sleep 1
check_match "the options dialog is active again" $'^frmOptions\tOptions\t' foreground
must "Cancel" click frmOptions btnCancel
must "the dialog goes" wait-hidden frmOptions
