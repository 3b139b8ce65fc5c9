# A second press of the add key while the capture's message is up: the page is stored once, and no
# second message comes.
source "$(dirname "$0")/../lib.sh"

wine "$QL_FAKE_BROWSER" IExplore '"http://ie.example/twice","Twice"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Internet Explorer up" wait-window "qlfakebrowser IExplore" 20000

start_vault
first_run "twice-pass"
# The hide after a first run locks, and a locked vault holds no key to store a capture with: log in
# first, so that the hide (KeepPass on) leaves it unlocked.
kill_vault
start_vault
log_in "twice-pass"
must "Hide" click frmMain btnHide
must "the vault hides" wait-hidden frmMain
xdotool key ctrl+alt+b
check "the capture's message" "http://ie.example/twice has been added to your Quillory." message-text 20000
xdotool key ctrl+alt+b
sleep 2
must "dismiss it" answer ok
must "no second capture" no-message 3000
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
xdotool key ctrl+alt+p
check "the full view comes back, unlocked" "$FULL_VIEW_RECT" wait-window Quillory 20000
check "the page is listed once" "2" list-count frmMain lvwBookmarks
kill "$fake" 2>/dev/null
