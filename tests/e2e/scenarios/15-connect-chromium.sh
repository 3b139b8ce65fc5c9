# The extension in Debian's Chromium, headless, through qlconnect.exe under Wine: with no vault the host
# answers so; with the vault running the page opened through the DevTools protocol is added by the
# extension's action (its confirmation, its row and title after a restart); bad pages are refused with
# their reasons and add nothing; the manifest declares the button and the shortcut.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../../connect/e2e/chromium_lib.sh"
trap 'stop_chromium; cleanup' EXIT

manifest="$connect_root/browser/extension/manifest.json"
python3 - "$manifest" <<'PY' || fail "the manifest does not declare the button and the shortcut"
import json, sys
m = json.load(open(sys.argv[1]))
assert m["manifest_version"] == 3
assert m["action"]["default_title"] == "Add to Quillory"
assert m["commands"]["add-to-quillory"]["description"] == "Add to Quillory"
assert m["commands"]["add-to-quillory"]["suggested_key"]["default"]
assert m["background"]["service_worker"] == "background.js" and m["background"]["scripts"] == ["background.js"]
assert m["browser_specific_settings"]["gecko"]["id"] == "quillory@korvath.com"
assert "nativeMessaging" in m["permissions"] and m["key"]
PY
ok "the manifest declares the button and the shortcut \"Add to Quillory\", both backgrounds and both ids"

start_chromium
answer=$(chromium add) || fail "no answer to the action without a vault"
[[ "$answer" == *'"ok":false'* && "$answer" == *'Quillory is not running.'* ]] ||
    fail "without a vault the extension is not told so: $answer"
ok "without a vault the host answers: Quillory is not running"

start_vault
first_run "connect-pass"
wait_chromium_vault || fail "the host did not connect to the vault that started"
ok "the host connected to the vault once it started"

echo add >&7
check "the confirmation" "$(sed -n 1p "$chromium_out" | python3 -c 'import json,sys; print(json.load(sys.stdin)["base"])')page.html has been added to your Quillory." message-text
answer=$(chromium_answer 30) || fail "no answer to the action"
[[ "$answer" == *'"ok":true'* && "$answer" == *'has been added to your Quillory.'* ]] || fail "the action's answer: $answer"
must "dismiss it" answer ok
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
ok "the page of the action is stored"

# The same page again: the duplicate test.
echo add >&7
check "already there" "This bookmark is already in your Quillory list." message-text
must "dismiss it" answer ok
answer=$(chromium_answer 30) || fail "no answer to the second action"
[[ "$answer" == *'already in your Quillory list'* ]] || fail "the second answer: $answer"

# Bad pages, each refused with its reason; nothing is added and no message box shows.
for bad in 'javascript:alert(document.cookie)' 'file:///C:/windows/win.ini' 'data:text/html,<b>x</b>'; do
    answer=$(chromium raw "{\"type\":\"add\",\"id\":\"bad\",\"url\":\"$bad\",\"title\":\"Bad\"}") || fail "no answer for $bad"
    [[ "$answer" == *'"ok":false'* && "$answer" == *'only web addresses (http:// and https://) can be added'* ]] ||
        fail "$bad was not refused with its reason: $answer"
done
big=$(python3 -c 'print("x" * 1100000)')
answer=$(chromium raw "{\"type\":\"add\",\"url\":\"https://big.example/\",\"title\":\"$big\"}") || fail "no answer for 1 MB"
[[ "$answer" == *'it takes at most 1 MB'* ]] || fail "a message over 1 MB was not refused: ${answer:0:300}"
must "no message box for refused pages" no-message 1500
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
ok "javascript:, file: and data: addresses and a message over 1 MB are refused with their reasons, nothing added"

sleep 1
kill_vault
start_vault
log_in "connect-pass"
rows=$(drv list-rows frmMain lvwBookmarks) || fail "cannot read the list"
[[ "$rows" == *$'/page.html\tQuillory test page\t\t\t'* ]] || fail "the page is not listed with its title: [$rows]"
ok "after a restart the page is listed with its address and title"
