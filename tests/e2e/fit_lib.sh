# Every window of the three programs inside the work area of a screen of one size and scale, sourced by
# the 45- to 48-dpi-fit scenarios after lib.sh: fit_all DPI WIDTH HEIGHT.
source "$(dirname "${BASH_SOURCE[0]}")/install_lib.sh"

xvfb_pid=""
fit_cleanup() {
    cleanup
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    return 0
}
trap fit_cleanup EXIT

# A display of that size of its own (the run's is smaller), a Wine desktop as big, and the scale.
fit_screen() {
    local dpi=$1 width=$2 height=$3 number i
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 100; i++)); do [ -s "$number" ] && break; sleep 0.1; done
    [ -s "$number" ] || fail "no display of ${width} x ${height}"
    export DISPLAY=":$(head -n1 "$number")"
    rm -f "$number"
    wine reg add 'HKEY_CURRENT_USER\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Quillory /d "${width}x${height}" /f >/dev/null 2>&1
    wineserver -w
}

# inside FORM WHAT: the form's window lies inside the work area, and each of its visible named controls
# inside the window.
inside() {
    local form=$1 what=$2 x y w h wx wy ww wh outside
    read -r x y w h <<<"$(drv rect "$form")"
    read -r wx wy ww wh <<<"$(drv work-area "$form")"
    [ -n "$w" ] && [ -n "$ww" ] || fail "$what: no rectangle"
    (( x >= wx && y >= wy && x + w <= wx + ww && y + h <= wy + wh )) ||
        fail "$what ($x $y $w $h) is not inside the work area ($wx $wy $ww $wh)"
    outside=$(drv controls "$form" | awk -F'\t' -v x="$x" -v y="$y" -v w="$w" -v h="$h" '
      $3 == "visible" { split($4, r, " "); if (r[1] < x || r[2] < y || r[1] + r[3] > x + w || r[2] + r[4] > y + h) print $1 }')
    [ -z "$outside" ] || fail "$what: controls outside the window: $outside"
    ok "$what lies inside the work area ($x $y $w $h in $wx $wy $ww $wh)"
}

# control_rect FORM CONTROL: the control's "x y w h".
control_rect() { drv controls "$1" | awk -F'\t' -v c="$2" '$1 == c { print $4 }'; }

# Options moved to a monitor of twice the scale (WM_DPICHANGED as Windows sends it) lays itself out there:
# twice as wide, its OK button twice as big, its rows pressed together and scrolled to fit the screen's
# height; moved back, it is as it was.
options_at_twice_the_scale() {
    local x y w h cw ch bx by bw bh
    read -r x y w h <<<"$(drv rect frmOptions)"
    read -r cw ch <<<"$(drv client frmOptions)"
    read -r bx by bw bh <<<"$(control_rect frmOptions btnOK)"
    must "Options on a monitor of 192 dpi" dpi-changed frmOptions 192 "$x" "$y" $((w * 2)) $((h * 2))
    check_match "its client area is twice as wide, and lower than twice as high" "^$((cw * 2)) [0-9]+$" client frmOptions
    read -r _ ch2 <<<"$(drv client frmOptions)"
    (( ch2 < ch * 2 )) || fail "the client area is not pressed to fit: $ch2"
    read -r _ _ bw2 bh2 <<<"$(control_rect frmOptions btnOK)"
    [ "$bw2 $bh2" == "$((bw * 2)) $((bh * 2))" ] || fail "OK is $bw2 x $bh2, not twice $bw x $bh"
    check "Options scrolls there" 1 scroll frmOptions bottom
    local fx fy fw fh name cx cy cw2 ch3
    read -r fx fy fw fh <<<"$(drv rect frmOptions)"
    read -r _ _ ww wh <<<"$(drv work-area frmOptions)"
    (( fx >= 0 && fy >= 0 && fx + fw <= ww && fy + fh <= wh )) || fail "Options at 192 dpi is off the screen: $fx $fy $fw $fh"
    for name in btnChangePassword btnOK btnCancel; do
        read -r cx cy cw2 ch3 <<<"$(control_rect frmOptions "$name")"
        (( cx >= fx && cy >= fy && cx + cw2 <= fx + fw && cy + ch3 <= fy + fh )) ||
            fail "$name ($cx $cy $cw2 $ch3) is not inside Options ($fx $fy $fw $fh) scrolled to its end"
    done
    ok "Options at 192 dpi lies on the screen, its buttons inside it once scrolled to its end"
    must "Options back on a monitor of 96 dpi" dpi-changed frmOptions 96 "$x" "$y" "$w" "$h"
    check "its client area is as it was" "$cw $ch" client frmOptions
    [ "$(control_rect frmOptions btnOK)" == "$bx $by $bw $bh" ] || fail "OK is not back in place: $(control_rect frmOptions btnOK)"
    check "it does not scroll" 0 scroll frmOptions top
}

fit_all() {
    local dpi=$1 width=$2 height=$3
    fit_screen "$dpi" "$width" "$height"
    local tag="at $dpi dpi on $width x $height"

    start_vault
    must "the password dialog" wait-window "Enter Password Information" 30000
    inside frmPassword "the first password dialog $tag"
    must "type the password" set-text frmPassword edtPassword "fit-pass"
    must "type it again" set-text frmPassword edtPassConfirm "fit-pass"
    must "press OK" click frmPassword btnOK
    must "the full view" wait-window Quillory 30000
    sleep 1
    inside frmMain "the full view $tag"

    must "Options" click frmMain btnOptions
    must "Options shows" wait-visible frmOptions
    inside frmOptions "Options $tag"
    shot "options-$dpi" frmOptions
    check "Options does not scroll" 0 scroll frmOptions top
    [ "$dpi" == 96 ] && options_at_twice_the_scale
    must "Change Password" click frmOptions btnChangePassword
    must "the change of password" wait-window "Change Password" 10000
    inside frmPassword "the change of password $tag"
    must "Cancel" click frmPassword btnCancel
    must "it goes" wait-hidden frmPassword
    must "Cancel Options" click frmOptions btnCancel
    must "Options goes" wait-hidden frmOptions

    add_group "Fit" # a bookmark is added to a group on display, not to <All>
    must "Add" click frmMain btnAdd
    must "the bookmark dialog" wait-visible frmAddWebSite
    inside frmAddWebSite "the bookmark dialog $tag"
    must "Cancel" click frmAddWebSite btnCancel
    must "it goes" wait-hidden frmAddWebSite

    must "Groups > Rename" menu frmMain "Groups/Rename"
    must "the rename dialog" wait-visible frmRename
    inside frmRename "the rename dialog $tag"
    must "Cancel" click frmRename btnCancel
    must "it goes" wait-hidden frmRename
    must "Groups > Add" menu frmMain "Groups/Add"
    must "the group dialog" wait-visible frmGroup
    inside frmGroup "the group dialog $tag"
    must "Cancel" click frmGroup btnCancel
    must "it goes" wait-hidden frmGroup

    must "Import" click frmMain btnImport
    must "the import dialog" wait-visible frmImport
    inside frmImport "the import dialog $tag"
    shot "import-$dpi" frmImport
    must "Cancel" click frmImport btnCancel
    must "it goes" wait-hidden frmImport

    kill_vault
    start_vault
    must "the login state" wait-window "Enter Password" 30000
    inside frmMain "the login state $tag"
    kill_vault

    start_setup
    must "the agreement" wait-window "License Agreement & Disclaimer" 30000
    sleep 1
    inside Form5 "setup's backdrop $tag"
    inside Form4 "the agreement $tag"
    must "Agree" click Form4 Button1
    must "the installation window" wait-window "Installation" 10000
    inside Form1 "the installation window $tag"
    must "Browse" click Form1 BitBtn1
    must "the folder chooser" wait-window "Choose Installation Directory" 10000
    inside Form3 "the folder chooser $tag"
    kill "$setup_pid" 2>/dev/null
    wait "$setup_pid" 2>/dev/null
    drv wait-hidden Form1 10000 >/dev/null || fail "setup's window is still there"

    echo "--- starting unql.exe" >>"$QL_VAULT_LOG"
    wine "$QL_UNQL" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    unql_pid=$!
    must "the uninstaller" wait-window "Uninstall Quillory" 20000
    inside Form1 "the uninstaller $tag"
    kill "$unql_pid" 2>/dev/null
}
