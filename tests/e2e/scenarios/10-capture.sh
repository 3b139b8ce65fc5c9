# The capture hot key with two browsers and the AOL window up: the chooser lists the three addresses, the
# ticked ones are added (each with its message) while the vault stays hidden, and they are stored.
source "$(dirname "$0")/../lib.sh"

fakes=()
wine "$QL_FAKE_BROWSER" Netscape '"http://ns.example/page","NS page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fakes+=($!)
wine "$QL_FAKE_BROWSER" IExplore '"http://ie.example/other","IE page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fakes+=($!)
wine "$QL_FAKE_AOL" Menu Keyword "aol://1234:5" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fakes+=($!)
must "fake Netscape up" wait-window "qlfakebrowser Netscape" 20000
must "fake Internet Explorer up" wait-window "qlfakebrowser IExplore" 20000
must "fake AOL up" wait-window "America Online" 20000

start_vault
first_run "capture-pass"
# The hide after a first run locks, and a locked vault holds no key to store a capture with: log in
# first, so that the hide (KeepPass on) leaves it unlocked.
kill_vault
start_vault
log_in "capture-pass"
must "Hide" click frmMain btnHide
must "the vault hides" wait-hidden frmMain
xdotool key ctrl+alt+b
must "the chooser shows" wait-visible frmBoth 20000
check "its caption" "Select Bookmark to Add" caption frmBoth
check "Netscape's page" "http://ns.example/page" get-text frmBoth CheckBox1
check "Internet Explorer's page" "http://ie.example/other" get-text frmBoth CheckBox2
check "AOL's page" "aol://1234:5" get-text frmBoth CheckBox3
must "tick Netscape" click frmBoth CheckBox1
must "tick AOL" click frmBoth CheckBox3
must "OK" click frmBoth btnOK
check "first message" "http://ns.example/page has been added to your Quillory." message-text
must "dismiss it" answer ok
check "second message" "aol://1234:5 has been added to your Quillory." message-text
must "dismiss it" answer ok
must "no third" no-message 1500
check "the vault stays hidden" "0" visible frmMain
check_sealed_values "$BOOKMARKS_KEY" Favorite 3
sleep 1
kill_vault

start_vault
log_in "capture-pass"
rows=$(drv list-rows frmMain lvwBookmarks) || fail "cannot read the list"
[[ "$rows" == *$'http://ns.example/page\tNS page\t\t\t'* ]] || fail "Netscape's page is not listed: [$rows]"
[[ "$rows" == *$'aol://1234:5\taol://1234:5\t\t\t'* ]] || fail "AOL's page is not listed: [$rows]"
[[ "$rows" != *ie.example* ]] || fail "the unticked page was added: [$rows]"
ok "the two ticked pages came back after the restart, the unticked one is not there"
check "three rows in all" 3 list-count frmMain lvwBookmarks
for p in "${fakes[@]}"; do kill "$p" 2>/dev/null; done
