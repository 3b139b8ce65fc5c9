# A locked vault keeps no secret in its memory: qldriver memscan reads the vault's committed private pages
# (ReadProcessMemory over VirtualQueryEx's MEM_COMMIT + MEM_PRIVATE regions) for the store key, derived
# from the password and the stored verifier as the vault derives it, and for canary passwords in ASCII
# and UTF-16. The canaries are stored sealed by qldriver seed-store and never shown: the list hides
# passwords and no bookmark is opened, so only the vault's own memory could hold them. Unlocked, the scan
# finds the key and the canaries (so it can fail); after a session lock and after a hide with KeepPass
# off it finds none of them; the unlock reads them from the store again. The vault password put into
# the login field is in memory at no time after the login.
source "$(dirname "$0")/../lib.sh"

WM_WTSSESSION_CHANGE=0x2B1
password="mem-lock-9"
long_canary="Cnry-Lq7w-9zXv-Tt41-Qm"
short_canary="Kq7-Zp3"
group="Grp-Qz81-Money" # a decrypted text too: group names are stored sealed
bullets=$(printf '\\xE2\\x80\\xA2%.0s' 1 2 3 4 5 6 7 8)

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v ShowPasswords /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v KeepPass /t REG_DWORD /d 0 /f >/dev/null 2>&1
must "the store seeded with the canaries" seed-store "$password" \
    "http://bank.example/" "Bank" "jdoe" "$long_canary" "$group" \
    "http://mail.example/" "Mail" "me" "$short_canary" ""

# scan WHAT: the counts "key K long-ascii A long-utf16 U short-ascii A short-utf16 U" in the vault's memory.
scan() {
    local out
    out=$(drv memscan "$pid" "$password" "$long_canary" "$short_canary" "$password" "$group") || fail "$1: memscan failed: $out"
    echo "$1: $(tr '\n' ' ' <<<"$out")$(cat "$drv_out.err")"
    read -r _ key _ la _ lu _ sa _ su _ pa _ pu _ ga _ gu <<<"$(tr '\n' ' ' <<<"$out")"
    # The vault password given to the login field is wiped with it once the key is had, also in Wine's
    # edit control (written over with blanks before it empties).
    ((pa == 0 && pu == 0)) || fail "$1: the vault password is in memory ($pa ASCII, $pu UTF-16)"
}

start_vault
log_in "$password"
pid=$(drv pid frmMain) || fail "no process id of the vault"
must "show every group" select frmMain comboGroup "<All>"
check "the canaries are hidden in the list" \
    "http://bank.example/	Bank	jdoe	$bullets	$group
http://mail.example/	Mail	me	$bullets	" list-rows frmMain lvwBookmarks

scan "unlocked"
((key >= 1)) || fail "unlocked, the scan does not find the key: it could not tell a wipe"
((la + lu >= 1)) || fail "unlocked, the scan does not find the long canary"
((sa + su >= 1)) || fail "unlocked, the scan does not find the short canary"
((ga + gu >= 1)) || fail "unlocked, the scan does not find the group's name"
ok "unlocked, the scan finds the key and both canaries"

# What else holds the passwords while unlocked: a copied block (the clipboard's text holds them plain)
# and a search, which refills the list from the bookmarks.
must "the list has the focus" focus frmMain lvwBookmarks
must "select both rows" list-select frmMain lvwBookmarks 0 1
must "Edit > Copy" menu frmMain "Edit/Copy"
check_match "the clipboard holds the block with a canary" "$long_canary" clipboard-text
must "a search" type frmMain edtSearch "bank"
sleep 1
check "it finds the bank" "http://bank.example/	Bank	jdoe	$bullets	$group" list-rows frmMain lvwBookmarks

must "a session lock" post frmMain "$WM_WTSSESSION_CHANGE" 7
must "it hides the window" wait-hidden frmMain
sleep 1
scan "after the session lock"
((key == 0)) || fail "after the session lock the key is still in memory ($key)"
((la == 0 && lu == 0)) || fail "after the session lock the long canary is still in memory ($la ASCII, $lu UTF-16)"
((sa == 0 && su == 0)) || fail "after the session lock the short canary is still in memory ($sa ASCII, $su UTF-16)"
((ga == 0 && gu == 0)) || fail "after the session lock the group's name is still in memory ($ga ASCII, $gu UTF-16)"
must_not "the lock emptied the clipboard" clipboard-text
ok "after the session lock neither the key nor a canary is in memory"

xdotool key ctrl+alt+p # the unhide key
log_in "$password"
must "show every group" select frmMain comboGroup "<All>"
check "the unlock reads the store again" \
    "http://bank.example/	Bank	jdoe	$bullets	$group
http://mail.example/	Mail	me	$bullets	" list-rows frmMain lvwBookmarks
scan "unlocked again"
((key >= 1 && la + lu >= 1)) || fail "unlocked again, the key and the canary are back in memory"

must "Hide, with KeepPass off" click frmMain btnHide
must "it hides the window" wait-hidden frmMain
sleep 1
scan "after the hide"
((key == 0 && la == 0 && lu == 0 && sa == 0 && su == 0 && ga == 0 && gu == 0)) ||
    fail "after the hide with KeepPass off: key $key, long $la/$lu, short $sa/$su, group $ga/$gu"
ok "after the hide neither the key nor a canary is in memory"
