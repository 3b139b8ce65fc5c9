# Windows' own locks lock the vault whatever KeepPass says: the session's lock, a switch of user (the
# console or remote session disconnected), a log-off and sleep, posted to the main window as Windows
# sends them. Each hides the window, clears a copy from the clipboard, and the unhide key then shows the
# login panel. An unlock notice does nothing; a lock during a dialog waits until the dialog is closed.
source "$(dirname "$0")/../lib.sh"

WM_WTSSESSION_CHANGE=0x2B1
WM_POWERBROADCAST=0x218

start_vault
first_run "sess-lock"
sleep 1
kill_vault
start_vault # KeepPass is on: a hide alone would not lock
log_in "sess-lock"

for notice in "session lock:$WM_WTSSESSION_CHANGE 7" "console disconnect:$WM_WTSSESSION_CHANGE 2" \
              "remote disconnect:$WM_WTSSESSION_CHANGE 4" "log-off:$WM_WTSSESSION_CHANGE 6" \
              "sleep:$WM_POWERBROADCAST 4"; do
    name=${notice%%:*}
    read -r message wparam <<<"${notice#*:}"
    for shown in shown hidden; do
        must "select the sample" list-select frmMain lvwBookmarks 0
        must "Edit > Copy" menu frmMain "Edit/Copy"
        sleep 1
        check_match "the copy is on the clipboard" '^QLCOPYBEGIN' clipboard-text
        if [ "$shown" = hidden ]; then
            xdotool key ctrl+alt+p
            must "the hot key hides, unlocked" wait-hidden frmMain
        fi
        must "$name ($shown)" post frmMain "$message" "$wparam"
        must "$name ($shown): hidden" wait-hidden frmMain
        sleep 1
        must_not "$name ($shown): the lock cleared the clipboard" clipboard-text
        xdotool key ctrl+alt+p
        log_in "sess-lock"
    done
done

must "an unlock notice" post frmMain "$WM_WTSSESSION_CHANGE" 8
sleep 2
check "the unlock leaves the full view" "1" visible frmMain
check "the list is there" "$SAMPLE_ROW" list-rows frmMain lvwBookmarks
shot "session-unlock.png"

must "Edit" click frmMain btnEdit
must "the bookmark dialog shows" wait-visible frmAddWebSite
must "session lock during the dialog" post frmMain "$WM_WTSSESSION_CHANGE" 7
sleep 2
check "the dialog stays" "1" visible frmAddWebSite
check "the window under it stays" "1" visible frmMain
must "Cancel" click frmAddWebSite btnCancel
must "the dialog goes" wait-hidden frmAddWebSite
must "then the lock hides the window" wait-hidden frmMain 5000
xdotool key ctrl+alt+p
log_in "sess-lock"
