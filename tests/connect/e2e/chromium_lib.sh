# Helpers of the browser connection's scenarios: Debian's Chromium, headless, with the extension loaded
# and the host's manifest in its user data folder pointing at a wrapper that starts qlconnect.exe under
# Wine in the scenario's prefix. Sourced after tests/e2e/lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/host_lib.sh"
readonly EXTENSION_ID=hkkleebikdcpglohpmdhaaccoahpnfin
chromium_dir=$(mktemp -d)
chromium_out="$chromium_dir/out"
echo 0 >"$chromium_dir/seen" # lines read so far; in a file, as answers are read in subshells

# The node modules: puppeteer-core at the version of the committed lock, no browser download. Scenarios
# run side by side share the folder, so one installs it while the others wait on its lock.
connect_node_modules() {
    local dir="$connect_root/build/connect-node"
    mkdir -p "$dir"
    (
        flock 9
        if ! cmp -s "$connect_root/tests/connect/e2e/package-lock.json" "$dir/package-lock.json" ||
            [ ! -d "$dir/node_modules/puppeteer-core" ]; then
            rm -rf "$dir/node_modules" "$dir/package-lock.json"
            cp "$connect_root/tests/connect/e2e/package.json" "$connect_root/tests/connect/e2e/package-lock.json" "$dir/"
            (cd "$dir" && npm ci --no-audit --no-fund >/dev/null 2>&1) || exit 1
        fi
        cp "$connect_root/tests/connect/e2e/chromium_drive.mjs" "$dir/"
    ) 9>"$dir.lock" || fail "npm ci of puppeteer-core failed"
}

# Starts Chromium with the extension; returns once its page is open.
start_chromium() {
    connect_node_modules
    mkdir -p "$chromium_dir/data/NativeMessagingHosts"
    write_host_wrapper "$chromium_dir/qlconnect-wine"
    cat >"$chromium_dir/data/NativeMessagingHosts/com.korvath.quillory.json" <<JSON
{"name": "com.korvath.quillory", "description": "Quillory", "path": "$chromium_dir/qlconnect-wine",
 "type": "stdio", "allowed_origins": ["chrome-extension://$EXTENSION_ID/"]}
JSON
    mkfifo "$chromium_dir/in"
    node "$connect_root/build/connect-node/chromium_drive.mjs" "$connect_root/browser/extension" \
        "$chromium_dir/data" <"$chromium_dir/in" >"$chromium_out" 2>>"$QL_VAULT_LOG" &
    chromium_pid=$!
    exec 7>"$chromium_dir/in"
    chromium_answer 60 >/dev/null || fail "Chromium did not start with the extension"
}

# chromium_answer SECONDS: the next line that the driver prints.
chromium_answer() {
    local i n seen
    seen=$(<"$chromium_dir/seen")
    for ((i = 0; i < $1 * 10; i++)); do
        n=$(wc -l <"$chromium_out")
        if ((n > seen)); then
            echo $((seen + 1)) >"$chromium_dir/seen"
            sed -n "$((seen + 1))p" "$chromium_out"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# chromium COMMAND...: one command; its answer is printed.
chromium() {
    echo "$*" >&7
    chromium_answer "${CHROMIUM_WAIT:-60}"
}

# Waits until the host says that a vault is connected.
wait_chromium_vault() {
    local i status
    for ((i = 0; i < 60; i++)); do
        status=$(chromium status)
        [[ "$status" == '{"vault":true}' ]] && return 0
        sleep 0.5
    done
    echo "the extension's last status: $status"
    return 1
}

stop_chromium() {
    [ -n "${chromium_pid:-}" ] || return 0
    echo quit >&7
    exec 7>&-
    for ((i = 0; i < 50; i++)); do kill -0 "$chromium_pid" 2>/dev/null || break; sleep 0.1; done
    kill "$chromium_pid" 2>/dev/null
    chromium_pid=""
}
