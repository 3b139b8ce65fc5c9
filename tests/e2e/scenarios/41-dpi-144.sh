# At 144 dots per inch (LogPixels = 144) the windows are on screen and centred: the login state, the full
# view (fitted to the 682 x 512 logical units of the 1024 x 768 screen) and a dialog.
source "$(dirname "$0")/../lib.sh"

wine reg add 'HKEY_CURRENT_USER\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -w

start_vault
must "password dialog shows" wait-window "Enter Password Information" 20000
must "type the password" set-text frmPassword edtPassword "dpi-pass"
must "type it again" set-text frmPassword edtPassConfirm "dpi-pass"
must "press OK" click frmPassword btnOK
# The screen's width (its 682 logical units, widened to the whole 1024 pixels by the minimum size),
# 500 high (750 pixels) at 0, 6 (9 pixels).
check "the full view fills the screen's width, centred" "0 9 1024 750" wait-window Quillory 30000
sleep 1
kill_vault

start_vault
check_match "the login state" "^[0-9]+ [0-9]+ [0-9]+ [0-9]+$" wait-window "Enter Password" 20000
read -r x y w h <<<"$(drv rect frmMain)"
check "its client area is the panel, scaled by 1.5" "278 146" client frmMain
(( x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 )) || fail "the login window is off screen: $x $y $w $h"
(( ${x} + ${w} / 2 - 512 <= 4 && 512 - ${x} - ${w} / 2 <= 4 )) || fail "not centred across: $x $w"
ok "the login window is on screen and centred ($x $y $w $h)"
log_in_rect=$(drv rect frmMain)
must "type the password" set-text frmMain Edit1 "dpi-pass"
must "press OK" click frmMain btnPasswordOK
check "the full view again" "0 9 1024 750" wait-window Quillory 30000
check_match "the group selector is on screen" $'comboGroup\tComboBox\tvisible\t[0-9]+ [0-9]+' controls frmMain

must "Groups > Add" menu frmMain "Groups/Add"
must "the group dialog" wait-visible frmGroup
read -r x y w h <<<"$(drv rect frmGroup)"
(( x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 )) || fail "the group dialog is off screen: $x $y $w $h"
(( x + w / 2 - 512 <= 2 && 512 - x - w / 2 <= 2 && y + h / 2 - 384 <= 2 && 384 - y - h / 2 <= 2 )) ||
    fail "the group dialog is not centred: $x $y $w $h"
check "its client area is its layout, scaled by 1.5" "456 153" client frmGroup
ok "the group dialog is on screen and centred ($x $y $w $h)"
must "Cancel" click frmGroup btnCancel
must "the dialog goes" wait-hidden frmGroup

# The import dialog, the largest window: on screen, each of its visible controls inside it, and its two
# buttons apart.
must "Import on the toolbar" click frmMain btnImport
must "the import dialog" wait-visible frmImport
read -r x y w h <<<"$(drv rect frmImport)"
(( x >= 0 && y >= 0 && x + w <= 1024 && y + h <= 768 )) || fail "the import dialog is off screen: $x $y $w $h"
outside=$(drv controls frmImport | awk -F'\t' -v x="$x" -v y="$y" -v w="$w" -v h="$h" '
  $3 == "visible" { split($4, r, " "); if (r[1] < x || r[2] < y || r[1] + r[3] > x + w || r[2] + r[4] > y + h) print $1 }')
[ -z "$outside" ] || fail "controls of the import dialog outside it: $outside"
read -r ax ay aw ah <<<"$(drv controls frmImport | awk -F'\t' '$1 == "btnImportNow" { print $4 }')"
read -r bx by bw bh <<<"$(drv controls frmImport | awk -F'\t' '$1 == "btnCancel" { print $4 }')"
(( ax + aw <= bx || bx + bw <= ax || ay + ah <= by || by + bh <= ay )) ||
    fail "Import Now ($ax $ay $aw $ah) and Cancel ($bx $by $bw $bh) overlap"
ok "the import dialog is on screen with its controls inside it ($x $y $w $h)"
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
