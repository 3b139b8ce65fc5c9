# Helpers for the scenarios, sourced by each. scripts/e2e.sh runs a scenario on an Xvfb display of its
# own in a fresh Wine prefix and sets WINEPREFIX, QL_DRIVER, QL_FIXTURE, QL_VAULT and QL_VAULT_LOG.
set -uo pipefail

readonly VAULT_KEY='HKCU\Software\Korvath\Bookmarks'
readonly BOOKMARKS_KEY='HKCU\Software\Korvath\Bookmarks\Bookmarks'
readonly GROUPS_KEY='HKCU\Software\Korvath\Bookmarks\Groups'
readonly RUN_KEY='HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run'
readonly SAMPLE_ROW=$'http://www.korvath.com/\tKorvath Software\t\t\t'
readonly COLUMNS=$'Web Site\tDescription\tUser Name\tPassword\tGroup'
readonly MENU_BAR=$'File\nEdit\nBookmarks\nGroups\nHelp\nAbout'
readonly FULL_VIEW_RECT='112 134 800 500'  # 800 x 500, centred on the 1024 x 768 desktop
# The login state's client area is the 185 x 97 panel, inside Wine's fixed frame (3 a side, a 19-high
# caption), at 1024/2 - 92, 768/2 - 48.
readonly LOGIN_RECT='420 336 191 122'
readonly LOGIN_CLIENT='185 97'
readonly CLOSE_FROM_FULL_VIEW='Tip: If you close Quillory you will not be able to use it again until you restart the program.\nYou can click the "HIDE" button to hide it temporarily.\n\nAre you sure that you want to close Quillory?'

vault_pid=""

# qldriver, bounded in time so that a stuck window cannot stall the run. Its output goes through a file:
# the first Wine program of a prefix starts the desktop and services, which inherit its standard handles
# and would hold a pipe open for good.
drv_out=$(mktemp)
drv() {
    local rc
    timeout 60 wine "$QL_DRIVER" "$@" >"$drv_out" 2>"$drv_out.err" </dev/null
    rc=$?
    cat "$drv_out"
    cat "$drv_out.err" >&2
    return $rc
}

fail() {
    echo "FAIL: $*"
    echo "--- windows at the failure:"
    drv windows 2>&1 | sed 's/^/    /'
    exit 1
}

ok() { echo "ok: $*"; }

# shot NAME: with QL_SHOTS set (scripts/e2e.sh --screenshots, or by hand), the screen as NAME there.
shot() { [ -n "${QL_SHOTS:-}" ] && import -window root "$QL_SHOTS/$1"; return 0; }

# shown TEXT: the bytes of TEXT as qldriver prints them, "\xNN" for each byte outside printable ASCII
# (so UTF-8 text shows its bytes). Tabs and line feeds stay, as they join the cells and rows of list-rows.
shown() {
    local LC_ALL=C i c ch out=""
    for ((i = 0; i < ${#1}; i++)); do
        ch=${1:i:1}
        c=$(($(printf '%d' "'$ch") & 0xFF))
        if ((c >= 0x20 && c < 0x7F)) || ((c == 0x09 || c == 0x0A)); then out+=$ch; else out+=$(printf '\\x%02X' $c); fi
    done
    printf '%s' "$out"
}

# check WHAT EXPECTED qldriver-args...: the command succeeds and prints exactly EXPECTED.
check() {
    local what=$1 want=$2 got
    shift 2
    got=$(drv "$@" 2>&1) || fail "$what: qldriver $* failed: $got"
    [ "$got" == "$want" ] || fail "$what: expected [$want], got [$got]"
    ok "$what"
}

# wait_dialog CAPTION: a window of that caption (a common dialog: "Open", "Save As", "Print"...) is up
# within 20 s.
wait_dialog() {
    local i
    for ((i = 0; i < 100; i++)); do drv child-texts "$1" >/dev/null 2>&1 && return 0; sleep 0.2; done
    fail "no dialog \"$1\""
}

# restore_file PATH: File > Restore Vault... and the path typed into the open dialog.
restore_file() {
    must "File > Restore Vault..." menu frmMain "File/Restore Vault..."
    wait_dialog "Open"
    xdotool type --delay 50 "$1"
    xdotool key Return
}
# backup_password PASSWORD: typed into the restore's password dialog, then OK.
backup_password() {
    must "the backup's password is asked" wait-visible frmRestore
    must "type it" set-text frmRestore edtPassword "$1"
    must "OK" click frmRestore btnOK
}

# wait_file_change FILE OLD-CHECKSUM: FILE exists with another md5sum within 20 s.
wait_file_change() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ -f "$1" ] && [ "$(md5sum <"$1")" != "$2" ] && return 0
        sleep 0.2
    done
    fail "$1 was not written"
}

# check_match WHAT REGEX qldriver-args...: the output matches the extended regular expression.
check_match() {
    local what=$1 pattern=$2 got
    shift 2
    got=$(drv "$@" 2>&1) || fail "$what: qldriver $* failed: $got"
    [[ "$got" =~ $pattern ]] || fail "$what: [$got] does not match /$pattern/"
    ok "$what"
}

# must WHAT qldriver-args...: the command succeeds.
must() {
    local what=$1 got
    shift
    got=$(drv "$@" 2>&1) || fail "$what: $got"
    ok "$what"
}

# must_not WHAT qldriver-args...: the command fails (a wait that times out, a value that is missing).
must_not() {
    local what=$1 got
    shift
    got=$(drv "$@" 2>&1) && fail "$what: qldriver $* succeeded: $got"
    ok "$what"
}

start_vault() {
    echo "--- starting qlvault.exe $*" >>"$QL_VAULT_LOG"
    wine "$QL_VAULT" "$@" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    vault_pid=$!
}

vault_running() { [ -n "$vault_pid" ] && kill -0 "$vault_pid" 2>/dev/null; }

# Ends the program without asking it, for a restart; its store was saved before.
kill_vault() {
    kill "$vault_pid" 2>/dev/null
    wait "$vault_pid" 2>/dev/null
    vault_pid=""
    drv wait-hidden frmMain 10000 >/dev/null || fail "the killed program's window is still there"
}

# wait_vault_end SECONDS: the process has ended within that time, with exit code 0 and without a crash.
wait_vault_end() {
    local i status
    for ((i = 0; i < $1 * 10; i++)); do
        if ! vault_running; then
            wait "$vault_pid" 2>/dev/null
            status=$?
            vault_pid=""
            grep -q '^wine: Unhandled' "$QL_VAULT_LOG" && fail "the program crashed on the way out: $(grep -m1 '^wine: Unhandled' "$QL_VAULT_LOG")"
            [ "$status" -eq 0 ] || fail "the program ended with exit code $status"
            return 0
        fi
        sleep 0.1
    done
    fail "the program did not end within $1 s"
}

# The values of a key, as "name<TAB>type<TAB>data" lines; empty when the key has none.
values_of() { drv reg-values "$1" 2>/dev/null; }

count_values() {
    local v
    v=$(values_of "$1")
    [ -z "$v" ] && echo 0 || printf '%s\n' "$v" | wc -l
}

# check_sealed_values KEY PREFIX N [FIRST]: the key holds N values named PREFIX with five digits counting
# from FIRST (default 0), each REG_SZ holding base64 text.
check_sealed_values() {
    local key=$1 prefix=$2 n=$3 i=${4:-0} lines name type data
    lines=$(values_of "$key")
    [ "$(count_values "$key")" -eq "$n" ] || fail "$key: expected $n values, found: [$lines]"
    while IFS=$'\t' read -r name type data; do
        [ -z "$name" ] && continue
        [ "$name" == "$(printf '%s%05d' "$prefix" "$i")" ] || fail "$key: value $i is named $name"
        [ "$type" == REG_SZ ] || fail "$key\\$name is $type, not REG_SZ"
        [[ "$data" =~ ^[A-Za-z0-9+/]+={0,2}$ ]] && (( ${#data} % 4 == 0 )) || fail "$key\\$name is not base64: [$data]"
        i=$((i + 1))
    done <<<"$lines"
    ok "$key holds $n base64 values $prefix..."
}

# Goes through the first-run password dialog with PASSWORD and waits for the full view.
first_run() {
    must "password dialog shows" wait-window "Enter Password Information" 20000
    must "type the password" set-text frmPassword edtPassword "$1"
    must "type it again" set-text frmPassword edtPassConfirm "$1"
    must "press OK" click frmPassword btnOK
    check "full view after the first run" "$FULL_VIEW_RECT" wait-window Quillory 30000
}

# Logs in with PASSWORD from the login state and waits for the full view.
log_in() {
    check "login state" "$LOGIN_RECT" wait-window "Enter Password" 20000
    must "type the password" set-text frmMain Edit1 "$1"
    must "press OK" click frmMain btnPasswordOK
    check "full view after the login" "$FULL_VIEW_RECT" wait-window Quillory 30000
}

# add_bookmark ADDRESS DESCRIPTION USER PASSWORD: through Bookmarks > Add and the dialog.
add_bookmark() {
    must "Add" click frmMain btnAdd
    must "the bookmark dialog shows" wait-visible frmAddWebSite
    check "it is the new-bookmark one" "New Bookmark" caption frmAddWebSite
    must "address" set-text frmAddWebSite edtSiteAddress "$1"
    must "description" set-text frmAddWebSite edtSiteDesc "$2"
    must "user name" set-text frmAddWebSite edtUserName "$3"
    must "password" set-text frmAddWebSite edtPassword "$4"
    must "OK" click frmAddWebSite btnOK
    must "the dialog goes" wait-hidden frmAddWebSite
}

# add_group NAME: through Groups > Add; the new group goes on display.
add_group() {
    must "Groups > Add" menu frmMain "Groups/Add"
    must "the group dialog" wait-visible frmGroup
    check "its caption" "Add New Group" caption frmGroup
    must "the name" set-text frmGroup edtGroupName "$1"
    must "OK" click frmGroup btnOK
    must "the dialog goes" wait-hidden frmGroup
}

# export_to_internet_explorer: the toolbar's Export, Internet Explorer by its key in the menu, the
# question and the notice answered: the selected bookmarks become favorites.
export_to_internet_explorer() {
    must "Export" click frmMain btnExport
    sleep 1
    xdotool key i # Internet Explorer
    check "the question" "Export the selected bookmarks to Internet Explorer?" message-text
    must "Yes" answer yes
    check "done" "Selected bookmarks have been exported." message-text
    must "OK" answer ok
}

# use_printer: the test command's CUPS PDF queue, for this scenario alone until it ends, and pdfs, the
# folder its documents come out in. CUPS-PDF writes every job into its owner's home, so the scenarios
# that print (here and in any other run on this machine) would find each other's documents there: they
# take turns, while the other scenarios run beside them.
use_printer() {
    lpstat -p PDF >/dev/null 2>&1 || fail "no CUPS queue PDF: scripts/printer.sh sets it up"
    exec {printer_lock}>>"${QL_PRINT_LOCK:-/tmp/quillory-e2e-print.lock}"
    flock -w 240 "$printer_lock" || fail "the PDF queue stayed busy with another scenario's print for 240 s"
    pdfs="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
}

cleanup() {
    if vault_running; then kill "$vault_pid" 2>/dev/null; fi
    rm -f "$drv_out" "$drv_out.err"
}
trap cleanup EXIT
