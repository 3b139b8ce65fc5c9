# A capture while the vault is locked (started, never unlocked in this run): the page waits sealed in the
# inbox, nowhere in the registry in the clear; the unlock lists it, "Keep Ticked" adds it to the vault,
# and the inbox is gone.
source "$(dirname "$0")/../lib.sh"

readonly INBOX_KEY='HKCU\Software\Korvath\Bookmarks\Inbox'
readonly CAPTURE_KEY='HKCU\Software\Korvath\Bookmarks\Capture'

wine "$QL_FAKE_BROWSER" Netscape '"http://locked.example/secret-page","Locked page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Netscape up" wait-window "qlfakebrowser Netscape" 20000

start_vault
first_run "inbox-pass"
[ "$(count_values "$CAPTURE_KEY")" -eq 2 ] || fail "no capture key pair: [$(values_of "$CAPTURE_KEY")]"
ok "the first run stored the capture key pair"
sleep 1
kill_vault

# A new run, locked: the login panel, then Cancel hides it.
start_vault
check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
must "Cancel hides the login window" click frmMain btnPasswordCancel
must "the vault hides" wait-hidden frmMain
xdotool key ctrl+alt+b
check "the page waits for the unlock" \
    "http://locked.example/secret-page will be added to your Quillory when you next enter your password." message-text
must "dismiss it" answer ok
must "no other message" no-message 1500
check "the vault stays hidden" "0" visible frmMain
check_sealed_values "$INBOX_KEY" Page 1
check_sealed_values "$BOOKMARKS_KEY" Favorite 1
registry=$(wine reg query 'HKEY_CURRENT_USER\Software' /s 2>/dev/null | tr -d '\r')
[[ "$registry" == *Page00000* ]] || fail "the registry listing does not show the inbox: [$registry]"
[[ "$registry" != *locked.example* && "$registry" != *"Locked page"* ]] ||
    fail "the page's address or title is in the registry in the clear"
ok "neither the page's address nor its title is in the registry in the clear"

# The unlock: the inbox dialog lists the page, ticked; Keep Ticked adds it.
xdotool key ctrl+alt+p
log_in "inbox-pass"
must "the inbox dialog shows" wait-visible frmInbox 20000
check "its caption" "Pages Added While Locked" caption frmInbox
check "it lists the page" $'http://locked.example/secret-page\tLocked page\t<Default>\t' list-rows frmInbox lvwPages
shot inbox.png
must "Keep Ticked" click frmInbox btnOK
must "the dialog closes" wait-hidden frmInbox
rows=$(drv list-rows frmMain lvwBookmarks) || fail "cannot read the list"
[[ "$rows" == *$'http://locked.example/secret-page\tLocked page\t\t\t'* ]] || fail "the page is not listed: [$rows]"
ok "the kept page is in the list"
[ "$(count_values "$INBOX_KEY")" -eq 0 ] || fail "the inbox still holds: [$(values_of "$INBOX_KEY")]"
ok "the inbox is gone"
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
sleep 1
kill_vault

start_vault
log_in "inbox-pass"
must_not "no inbox dialog at the next unlock" wait-visible frmInbox 2000
rows=$(drv list-rows frmMain lvwBookmarks) || fail "cannot read the list"
[[ "$rows" == *$'http://locked.example/secret-page\tLocked page\t\t\t'* ]] || fail "not stored: [$rows]"
ok "the page is stored: it is there after a restart"
kill "$fake" 2>/dev/null
