# Libraries planted beside downloaded programs are not loaded: copies of qlvault.exe, qlsetup.exe and
# unql.exe lie in C:\Downloads beside a "winspool.drv" and a "bcrypt.dll" (tests/fakes/qlplanted.cpp)
# that write a marker file when a process loads them. Wine prefers its own libraries, so the overrides
# make it take a native copy from the program's folder first, as Windows does for a library that is not
# a KnownDLL. Each program runs (the vault through its first run, which draws random bytes from
# bcrypt.dll, and its print dialog, which needs winspool.drv) and no marker appears. A copy of Wine's
# own Notepad, which imports comdlg32.dll and through it winspool.drv, shows that the planted one would
# be found and loaded there.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../install_lib.sh"

planted="$(dirname "$QL_DRIVER")/../fakes/planted"
[ -f "$planted/winspool.drv" ] && [ -f "$planted/bcrypt.dll" ] || fail "no planted libraries in $planted"
downloads="$WINEPREFIX/drive_c/Downloads"
mkdir -p "$downloads"
cp "$QL_VAULT" "$QL_SETUP" "$QL_UNQL" "$planted/winspool.drv" "$planted/bcrypt.dll" "$downloads/"
cp "$WINEPREFIX/drive_c/windows/syswow64/notepad.exe" "$downloads/notepad.exe"
planted_overrides="$WINEDLLOVERRIDES;winspool.drv=n,b;bcrypt=n,b"
trap 'cleanup' EXIT

# start_planted PROGRAM: starts C:\Downloads\PROGRAM with the overrides; its process id in started_pid.
started_pid=""
start_planted() {
    echo "--- starting C:\\Downloads\\$1 beside the planted libraries" >>"$QL_VAULT_LOG"
    WINEDLLOVERRIDES="$planted_overrides" wine "C:\\Downloads\\$1" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    started_pid=$!
}

# no_marker WHAT: no process has loaded a planted library so far.
no_marker() {
    local m
    for m in "$downloads"/*.loaded; do
        [ -f "$m" ] && fail "$1: $(basename "${m%.loaded}") beside the program was loaded by $(tr -d '\r' <"$m" | sort -u | tr '\n' ' ')"
    done
    ok "$1: no planted library was loaded"
}

# loaded_from PID LIBRARY: where the process mapped that library from (Wine maps each module's file).
loaded_from() { grep -i "/$2\$" "/proc/$1/maps" 2>/dev/null | awk '{print $6}' | sort -u | head -1; }

# The control: Wine's Notepad, copied beside the planted libraries, loads the planted winspool.drv.
start_planted notepad.exe
for ((i = 0; i < 100; i++)); do [ -f "$downloads/winspool.drv.loaded" ] && break; sleep 0.2; done
[ -f "$downloads/winspool.drv.loaded" ] || fail "the control: Notepad beside the planted winspool.drv did not load it"
ok "the control: a program that imports winspool.drv at its start loads the planted copy"
kill "$started_pid" 2>/dev/null
wait "$started_pid" 2>/dev/null
WINEPREFIX="$WINEPREFIX" wine taskkill /f /im notepad.exe >/dev/null 2>&1
rm -f "$downloads"/*.loaded

# The vault: its first run seals a bookmark (random bytes from bcrypt.dll), then the print dialog.
start_planted qlvault.exe
vault_pid=$started_pid
must "the vault's password dialog" wait-window "Enter Password Information" 20000
no_marker "the vault at its start"
first_run "planted-pass"
no_marker "the vault after its first run"
from=$(loaded_from "$vault_pid" bcrypt.dll)
[ -n "$from" ] && [[ "$from" != */drive_c/Downloads/* ]] || fail "the vault has no bcrypt.dll of the system loaded: '$from'"
ok "the vault's bcrypt.dll is the system's: $from"
must "Print" click frmMain btnPrint
for ((i = 0; i < 100; i++)); do
    drv child-texts "Print" >/dev/null 2>&1 && break
    drv message-text 100 >/dev/null 2>&1 && break
    sleep 0.2
done
from=$(loaded_from "$vault_pid" winspool.drv)
[ -n "$from" ] && [[ "$from" != */drive_c/Downloads/* ]] || fail "the vault has no winspool.drv of the system loaded: '$from'"
ok "the vault's winspool.drv is the system's: $from"
if drv child-texts "Print" >/dev/null 2>&1; then
    xdotool key Escape
    ok "the print dialog came up and was cancelled"
else
    must "OK on the message" answer ok
fi
no_marker "the vault after the print dialog"
kill_vault

# The installer, which asks for administrator rights: up to its agreement, then Cancel.
start_planted qlsetup.exe
setup_pid=$started_pid
must "the agreement shows" wait-window "License Agreement & Disclaimer" 30000
no_marker "the installer at its agreement"
must "Cancel" click Form4 Button2
wait_gone "$setup_pid" 30 "qlsetup.exe"
no_marker "the installer after Cancel"

# The uninstaller, which asks for administrator rights too: its window, then Cancel.
start_planted unql.exe
unql_pid=$started_pid
must "the uninstaller" wait-window "Uninstall Quillory" 20000
no_marker "the uninstaller"
must "Cancel" click Form1 BitBtn2
wait_gone "$unql_pid" 20 "unql.exe"
no_marker "the uninstaller after Cancel"
