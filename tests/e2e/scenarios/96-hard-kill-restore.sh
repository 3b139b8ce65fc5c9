# Restores of a vault of 5,000 bookmarks killed hard (SIGKILL) within the restore's own length, measured
# first, until kills have landed while the restore writes (its staged keys are there after the kill);
# each next start opens a whole vault, the old one or the backup's, never a mix, and no staged key.
source "$(dirname "$0")/../lib.sh"

bulk=5000
user_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
chrome="$user_dir/AppData/Local/Google/Chrome/User Data"
mkdir -p "$chrome/Default"
printf '%s' '{"profile":{"info_cache":{"Default":{"name":"Person 1"}}}}' >"$chrome/Local State"
python3 - "$chrome/Default/Bookmarks" "$bulk" <<'PY'
import json, sys
links = [{"type": "url", "name": f"Site {i}", "url": f"http://site{i}.example/"} for i in range(int(sys.argv[2]))]
folder = lambda name, children: {"type": "folder", "name": name, "children": children}
roots = {"bookmark_bar": folder("Bookmarks bar", [folder("Bulk", links)]),
         "other": folder("Other bookmarks", []), "synced": folder("Mobile bookmarks", [])}
json.dump({"roots": roots, "version": 1}, open(sys.argv[1], "w"))
PY

backup='C:\big.qlbak'
# start_restore: File > Restore Vault..., the backup and its password, up to the question before it replaces.
start_restore() {
    restore_file "$backup"
    backup_password "restore-pass"
    check_match "what the backup holds" "holds $((bulk + 1)) bookmarks" message-text
}
all_rows() {
    drv select frmMain comboGroup "<All>" >/dev/null || fail "<All> cannot be shown"
    drv list-count frmMain lvwBookmarks
}
check_rows() { # check_rows WHAT N
    local got
    got=$(all_rows)
    [ "$got" = "$2" ] || fail "$1: $got bookmarks, not $2"
    ok "$1: $2 bookmarks"
}
# add_after: one bookmark more than the backup holds, in <Default> (nothing is added to <All>).
add_after() {
    must "show <Default>" select frmMain comboGroup "<Default>"
    add_bookmark "http://www.after.example/" "After the backup" "" ""
}
# What a kill left: a save under way shows as the staged twin of the bookmarks' key.
staged() { drv reg-values "$BOOKMARKS_KEY.new" >/dev/null 2>&1 && echo staged || echo none; }

start_vault
first_run "restore-pass"
must "Import on the toolbar" click frmMain btnImport
must "the import dialog" wait-visible frmImport
must "Select All" click frmImport btnBrowserSelectAll
must "Import Now" click frmImport btnImportNow
must "the dialog goes" wait-hidden frmImport
check_match "the bulk comes in" "$bulk bookmarks were added" message-text
must "OK" answer ok
old=$((bulk + 1)) # and the sample bookmark of the first run
check_rows "the vault holds them all" "$old"

must "File > Back Up Vault..." menu frmMain "File/Back Up Vault..."
wait_dialog "Save As"
xdotool type --delay 20 "$backup"
xdotool key Return
check_match "the backup says so" "$old bookmarks" message-text
must "OK" answer ok
add_after
old=$((old + 1))
restored=$((bulk + 1))

# One restore to the end, timed from the Yes to its message: the kills below are spread over that time.
# The time runs from the start of the driver that answers Yes, as it does for the kills.
start_restore
begin=$(date +%s%N)
must "Yes" answer yes
for ((i = 0; i < 300; i++)); do
    drv message-text 2>/dev/null | grep -q "password is now the backup's" && break
    sleep 0.02
done
length_ms=$(( ($(date +%s%N) - begin) / 1000000 ))
check_match "the restore ends" "password is now the backup's" message-text
must "OK" answer ok
check_rows "the backup's bookmarks" "$restored"
ok "a whole restore of $restored bookmarks took $length_ms ms"
add_after

# The kills search the restore's writing, which lasts only some tens of milliseconds: one that came too
# soon (the old vault, nothing staged) moves the next one later, one too late (the restored vault)
# earlier, until two have landed while it wrote (at most ten kills).
landed=0 early=0 late=$length_ms
for ((trial = 1; trial <= 10 && landed < 2; trial++)); do
    at=$(((early + late) / 2))
    start_restore
    drv answer yes >/dev/null 2>&1 &
    answer=$!
    sleep "$(awk -v ms="$at" 'BEGIN { printf "%.3f", ms / 1000 }')"
    kill -9 "$vault_pid" 2>/dev/null
    wait "$answer" 2>/dev/null
    kill_vault
    left=$(staged)
    start_vault
    log_in "restore-pass"
    got=$(all_rows)
    case "$got" in
    "$old") state=old ;;
    "$restored") state=restored ;;
    *) fail "kill $trial at $at ms: the vault holds $got bookmarks, neither $old nor $restored" ;;
    esac
    check_sealed_values "$BOOKMARKS_KEY" Favorite "$got"
    [ "$(staged)" = none ] || fail "kill $trial at $at ms: the staged keys outlived the next start"
    ok "kill $trial at $at ms ($left): the vault is whole ($state, $got bookmarks)"
    [ "$left" = staged ] && landed=$((landed + 1))
    # A landed kill moves on too, so that the next may land on the other side of the commit mark.
    if [ "$state" = old ]; then early=$at; else late=$at; fi
    [ "$state" = restored ] && add_after
done
kill_vault
((landed > 0)) || fail "no kill landed while the restore wrote its staged keys"
ok "$landed kills landed while the restore wrote"
