# The main list's columns fit its width at 96, 120 and 144 dots per inch: no horizontal scroll bar, the
# columns' widths adding up to the list's client width in their shares, also after the window is resized
# and with enough rows for a vertical scroll bar.
source "$(dirname "$0")/../lib.sh"

# Checks the columns of the main list now; $1 says when.
check_fit() {
    local widths client sum=0 w
    widths=$(drv list-widths frmMain lvwBookmarks) || fail "no widths of the list ($1)"
    [[ $widths == *hscroll* ]] && fail "a horizontal scroll bar $1: $widths"
    read -r client rest <<<"$widths"
    for w in $rest; do sum=$((sum + w)); done
    ((sum == client)) || fail "the columns take $sum of $client pixels $1: $widths"
    read -r site desc _ <<<"$rest"
    # The shares of 280 and 250 (of 815) for the first two columns, within two pixels.
    ((site * 815 - 280 * client <= 2 * 815 && 280 * client - site * 815 <= 2 * 815)) ||
        fail "the first column is not its share $1: $widths"
    ((desc * 815 - 250 * client <= 2 * 815 && 250 * client - desc * 815 <= 2 * 815)) ||
        fail "the second column is not its share $1: $widths"
    ok "the columns fit $1 ($widths)"
}

first=1
for dpi in 96 120 144; do
    wine reg add 'HKEY_CURRENT_USER\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    wineserver -w
    start_vault
    if ((first)); then
        must "password dialog shows" wait-window "Enter Password Information" 20000
        must "type the password" set-text frmPassword edtPassword "cols-pass"
        must "type it again" set-text frmPassword edtPassConfirm "cols-pass"
        must "press OK" click frmPassword btnOK
        must "the full view" wait-window Quillory 30000
        first=0
    else
        must "login state" wait-window "Enter Password" 20000
        must "type the password" set-text frmMain Edit1 "cols-pass"
        must "press OK" click frmMain btnPasswordOK
        must "the full view" wait-window Quillory 30000
    fi
    sleep 1
    check_fit "at $dpi dpi"
    if ((dpi == 96)); then
        # Rows enough for a vertical scroll bar, pasted into a group of their own.
        add_group Many
        block="QLCOPYBEGIN"$'\r\n'
        for i in $(seq 1 60); do block+="http://row$i.example/"$'\t'"Row $i"$'\t\t\t\r\n'; done
        must "a block of 60 bookmarks on the clipboard" set-clipboard "${block}QLCOPYEND"
        must "Edit > Paste" menu frmMain "Edit/Paste"
        check "the 60 rows are listed" 60 list-count frmMain lvwBookmarks
        sleep 1
        check_fit "with a vertical scroll bar"
    fi
    read -r _ _ w h <<<"$(drv rect frmMain)"
    must "make the window wider" resize frmMain $((w + 150)) "$h"
    sleep 1
    check_fit "at $dpi dpi, made wider"
    must "and narrower again" resize frmMain "$w" "$h"
    sleep 1
    check_fit "at $dpi dpi, made narrower"
    kill_vault
done
