# Screenshots of the password dialog, the login panel and the full view on a 1024 x 768 Wine desktop with
# its task bar, written to $QL_SHOTS. Run by `scripts/e2e.sh --screenshots`.
source "$(dirname "$0")/lib.sh"

wine reg add 'HKCU\Software\Wine\Explorer\Desktops\Quillory' /v EnableShell /t REG_DWORD /d 1 /f >/dev/null 2>&1
wineserver -w # the desktop that reg started had no task bar yet

start_on_desktop() {
    wine explorer /desktop=Quillory,1024x768 "$QL_VAULT" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    vault_pid=$!
}

# The program runs under explorer here: end every program of the prefix (the server saves the registry).
kill_windows() {
    wineserver -k
    wineserver -w
}

shot() {
    sleep 1.5 # let the windows paint
    import -window root "$QL_SHOTS/$1" || fail "cannot take $1"
    ok "took $1"
}

start_on_desktop
must "password dialog" wait-window "Enter Password Information" 20000
must "focus stays in the first entry" set-text frmPassword edtPassword "secret"
shot password-dialog.png
must "confirm" set-text frmPassword edtPassConfirm "secret"
must "OK" click frmPassword btnOK
let_entropy_poll_pass
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
kill_windows

start_on_desktop
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "type" set-text frmMain Edit1 "secret"
shot login-panel.png
must "OK" click frmMain btnPasswordOK
check "full view" "$FULL_VIEW_RECT" wait-window Quillory 30000
shot full-view.png
kill_windows
