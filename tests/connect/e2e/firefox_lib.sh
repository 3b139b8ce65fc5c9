# Helpers of the browser connection's Firefox scenario: Debian's Firefox ESR, headless, on a fresh profile
# with a HOME of its own, whose ~/.mozilla/native-messaging-hosts holds the host's manifest pointing at a
# wrapper that starts qlconnect.exe under Wine in the scenario's prefix; the packed add-on that the
# installer ships (quillory.xpi of the build) installed through Marionette; pages served by a small
# server of the scenario's own. Sourced after tests/e2e/lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/host_lib.sh"
QL_XPI="$QL_BUILD_ROOT/browser/quillory.xpi"
readonly GECKO_ID=quillory@korvath.com
firefox_dir=$(mktemp -d)
firefox_drive=("timeout" "90" "python3" "$connect_root/tests/connect/e2e/firefox_drive.py")
pages_pid=""

# Serves page.html, other.html and third.html from a folder of the scenario's own; sets base.
start_pages() {
    local i port=""
    mkdir -p "$firefox_dir/pages"
    printf '<!doctype html><title>Firefox test page</title><p>A page to add.\n' >"$firefox_dir/pages/page.html"
    printf '<!doctype html><title>The other Firefox page</title><p>Another page.\n' >"$firefox_dir/pages/other.html"
    printf '<!doctype html><title>A third page</title><p>The chooser'"'"'s page.\n' >"$firefox_dir/pages/third.html"
    python3 -u -m http.server 0 --bind 127.0.0.1 -d "$firefox_dir/pages" >"$firefox_dir/pages.log" 2>&1 &
    pages_pid=$!
    for ((i = 0; i < 100; i++)); do
        port=$(sed -n 's/^Serving HTTP on 127.0.0.1 port \([0-9]*\).*/\1/p' "$firefox_dir/pages.log")
        [ -n "$port" ] && break
        sleep 0.1
    done
    [ -n "$port" ] || fail "the page server did not start: $(cat "$firefox_dir/pages.log")"
    base="http://127.0.0.1:$port/"
}

# Starts Firefox with the add-on; prints the driver's report of the installs. Not in a subshell: it sets
# base and pages_pid.
start_firefox() {
    [ -f "$QL_XPI" ] || fail "quillory.xpi is not built: $QL_XPI"
    command -v firefox-esr >/dev/null || fail "firefox-esr is not installed"
    start_pages
    mkdir -p "$firefox_dir/home/.mozilla/native-messaging-hosts"
    write_host_wrapper "$firefox_dir/qlconnect-wine"
    # The installed manifest for Firefox with the wrapper's path in place of qlconnect.exe.
    python3 - "$connect_root/browser/host/com.korvath.quillory.firefox.json" "$firefox_dir/qlconnect-wine" \
        >"$firefox_dir/home/.mozilla/native-messaging-hosts/com.korvath.quillory.json" <<'PY' ||
import json, sys
manifest = json.load(open(sys.argv[1]))
manifest["path"] = sys.argv[2]
print(json.dumps(manifest))
PY
        fail "cannot write the host's manifest"
    "${firefox_drive[@]}" start "$firefox_dir" "$QL_XPI" "${base}page.html" 2>>"$QL_VAULT_LOG"
}

# firefox COMMAND [ARG]: one command of the driver; its JSON answer is printed.
firefox() { "${firefox_drive[@]}" "$1" "$firefox_dir" "${@:2}" 2>>"$QL_VAULT_LOG"; }

# field PATH: the value at PATH (["a"][0]) of the JSON on standard input, as Python prints it.
field() { python3 -c 'import json, sys; v = json.load(sys.stdin); print(eval("v" + sys.argv[1]))' "$1"; }

# Ends Firefox through Marionette (killed when that fails), then the page server.
stop_firefox() {
    if [ -f "$firefox_dir/firefox.pid" ]; then
        firefox quit >/dev/null || firefox kill
        rm -f "$firefox_dir/firefox.pid"
    fi
    [ -n "$pages_pid" ] && kill "$pages_pid" 2>/dev/null
    pages_pid=""
    return 0
}
