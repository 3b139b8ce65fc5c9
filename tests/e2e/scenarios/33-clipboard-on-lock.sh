# Copied bookmarks hold passwords: locking the vault clears the clipboard while it still holds them, and
# leaves another program's text that was put there since.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "clip-lock"
sleep 1
kill_vault
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v KeepPass /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_vault
log_in "clip-lock"

must "select the sample" list-select frmMain lvwBookmarks 0
must "Edit > Copy" menu frmMain "Edit/Copy"
sleep 1
check_match "the copy is on the clipboard" '^QLCOPYBEGIN' clipboard-text
must "Hide" click frmMain btnHide
must "hidden and locked" wait-hidden frmMain
must_not "the lock cleared the clipboard" clipboard-text

xdotool key ctrl+alt+p
log_in "clip-lock"
must "select the sample" list-select frmMain lvwBookmarks 0
must "Edit > Copy" menu frmMain "Edit/Copy"
sleep 1
must "another program puts its text there" set-clipboard "their own text"
must "Hide" click frmMain btnHide
must "hidden and locked" wait-hidden frmMain
check "their text stays" "their own text" clipboard-text
