# The packed add-on in Debian's Firefox ESR, headless, through qlconnect.exe under Wine: the manifest's
# Firefox parts; quillory.xpi holds exactly the extension's files and is packed the same again from them;
# unsigned, it is refused as a lasting add-on while signatures are required and taken once they are not,
# and installed as a temporary add-on through Marionette; with no vault its action is answered so; the
# vault's Options shows Firefox once the host is connected; the shortcut and the toolbar button each add
# their page with its confirmation, again "already in your Quillory list"; Ctrl+Alt+B beside a DDE fake
# lists "Firefox: ..." and adds it; after a restart the pages are listed with their titles; Firefox quits
# through Marionette and no host is left.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../../connect/e2e/firefox_lib.sh"
fake=""
trap 'stop_firefox; [ -n "$fake" ] && kill "$fake" 2>/dev/null; cleanup' EXIT

python3 - "$connect_root/browser/extension/manifest.json" "$connect_root/browser/host/com.korvath.quillory.firefox.json" \
    "$(firefox-esr --version 2>/dev/null)" <<'PY' || fail "the manifests' Firefox parts"
import json, re, sys
m = json.load(open(sys.argv[1]))
gecko = m["browser_specific_settings"]["gecko"]
assert gecko["id"] == "quillory@korvath.com", gecko
# Firefox runs the background as scripts (it has no service workers for add-ons).
assert m["background"]["scripts"] == ["background.js"], m["background"]
command = m["commands"]["add-to-quillory"]
assert command["description"] == "Add to Quillory" and command["suggested_key"]["default"] == "Alt+Shift+Q", command
assert m["action"]["default_title"] == "Add to Quillory"
assert "nativeMessaging" in m["permissions"] and "tabs" in m["permissions"]
esr = int(re.search(r"(\d+)\.", sys.argv[3]).group(1))
assert int(gecko["strict_min_version"].split(".")[0]) <= esr, (gecko, esr)
host = json.load(open(sys.argv[2]))
assert host["name"] == "com.korvath.quillory" and host["type"] == "stdio", host
assert host["allowed_extensions"] == ["quillory@korvath.com"], host
assert "allowed_origins" not in host and host["path"] == "qlconnect.exe", host
PY
ok "the manifest: Gecko id, background scripts, the command \"Add to Quillory\" on Alt+Shift+Q; the host's manifest for Firefox names the add-on"

# The add-on that the installer ships: the extension's files, each the same bytes, and nothing else; packed
# again from a copy with other dates and modes it is the same file.
python3 - "$QL_XPI" "$connect_root/browser/extension" <<'PY' || fail "quillory.xpi is not the extension's folder"
import os, sys, zipfile
xpi, folder = sys.argv[1:]
with zipfile.ZipFile(xpi) as z:
    names = z.namelist()
    assert sorted(names) == sorted(os.listdir(folder)), (names, os.listdir(folder))
    for name in names:
        assert z.read(name) == open(os.path.join(folder, name), "rb").read(), name
PY
mkdir -p "$firefox_dir/copy"
cp "$connect_root"/browser/extension/* "$firefox_dir/copy/"
touch -d '2001-02-03 04:05' "$firefox_dir"/copy/*
chmod 600 "$firefox_dir"/copy/*
python3 "$connect_root/setup/pack_xpi.py" "$firefox_dir/again.xpi" "$firefox_dir/copy" \
    $(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$QL_XPI") ||
    fail "pack_xpi.py failed"
cmp "$QL_XPI" "$firefox_dir/again.xpi" || fail "quillory.xpi packed again from the same files differs"
ok "quillory.xpi holds exactly the extension's files and is packed the same again from them"

start_firefox >"$firefox_dir/report" || fail "Firefox did not start with the add-on: $(cat "$firefox_dir/report")"
report=$(<"$firefox_dir/report")
echo "firefox: $report"
[[ $(field '["signed_only"][1]' <<<"$report") == *ERROR_SIGNEDSTATE_REQUIRED* ]] ||
    fail "the unsigned add-on was not refused as a lasting add-on: $report"
[ "$(field '["unsigned_allowed"]' <<<"$report")" == "[True, '$GECKO_ID']" ] ||
    fail "with xpinstall.signatures.required off the add-on was not installed: $report"
ok "unsigned, quillory.xpi is refused while signatures are required and installed once they are not"
[ "$(field '["temporary"]' <<<"$report")" == "[True, '$GECKO_ID']" ] || fail "the temporary install: $report"
[ "$(field '["shortcut"]' <<<"$report")" == "{'key': 'Q', 'modifiers': 'alt,shift'}" ] ||
    fail "Firefox did not take the shortcut Alt+Shift+Q: $report"
[ "$(field '["title"]' <<<"$report")" == "Firefox test page" ] || fail "the page did not open: $report"
ok "quillory.xpi installed as a temporary add-on through Marionette, its shortcut Alt+Shift+Q, the page open"

firefox shortcut >/dev/null || fail "cannot press the shortcut"
answer=$(firefox result 30) || fail "no answer to the shortcut without a vault: $answer"
[[ $(field '["ok"]' <<<"$answer") == False && "$answer" == *'Quillory is not running.'* ]] ||
    fail "without a vault the add-on is not told so: $answer"
ok "without a vault the shortcut is answered: Quillory is not running"

start_vault
first_run "firefox-pass"
# The hide after a first run locks, and a capture while locked waits for the next login: log in first,
# so that the hide below (KeepPass on) leaves the vault unlocked.
kill_vault
start_vault
log_in "firefox-pass"
# The host finds the vault within a second; Options names the browsers connected when it opens.
for ((i = 0; i < 20; i++)); do
    must "Options" click frmMain btnOptions
    must "the Options dialog shows" wait-visible frmOptions
    connected=$(drv get-text frmOptions lblConnected)
    must "Cancel" click frmOptions btnCancel
    must "Options closes" wait-hidden frmOptions
    [ "$connected" == "Connected browsers: Firefox" ] && break
    sleep 1
done
[ "$connected" == "Connected browsers: Firefox" ] || fail "Options does not show Firefox connected: $connected"
ok "Options shows: Connected browsers: Firefox"

t0=$(date +%s%N)
firefox shortcut >/dev/null || fail "cannot press the shortcut"
check "the shortcut's confirmation" "${base}page.html has been added to your Quillory." message-text
echo "time: the shortcut (the driver's Marionette session included) to the confirmation on screen $((($(date +%s%N) - t0) / 1000000)) ms"
must "dismiss it" answer ok
answer=$(firefox result 30) || fail "no answer to the shortcut: $answer"
[ "$(field '["ok"]' <<<"$answer")" == True ] || fail "the shortcut's answer: $answer"
check_sealed_values "$BOOKMARKS_KEY" Favorite 2
ok "the shortcut added the page"

firefox open "${base}other.html" >/dev/null || fail "cannot open the other page"
firefox button >/dev/null || fail "cannot click the button"
check "the button's confirmation" "${base}other.html has been added to your Quillory." message-text
must "dismiss it" answer ok
answer=$(firefox result 30) || fail "no answer to the button: $answer"
[ "$(field '["ok"]' <<<"$answer")" == True ] || fail "the button's answer: $answer"
check_sealed_values "$BOOKMARKS_KEY" Favorite 3
ok "the toolbar button added the other page"

firefox shortcut >/dev/null || fail "cannot press the shortcut"
check "already there" "This bookmark is already in your Quillory list." message-text
must "dismiss it" answer ok
# The add-on shows an answer that is no refusal only in a notification; its button keeps its title.
answer=$(firefox result 30) || fail "no answer to the second action: $answer"
[ "$(field '["ok"]' <<<"$answer")" == True ] || fail "the second answer: $answer"
check_sealed_values "$BOOKMARKS_KEY" Favorite 3
ok "the same page again is answered: already in your Quillory list"

# The capture hot key with the vault hidden and a DDE fake beside Firefox: the chooser names Firefox.
firefox open "${base}third.html" >/dev/null || fail "cannot open the third page"
wine "$QL_FAKE_BROWSER" Netscape '"http://ns.example/ff","NS page"' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
fake=$!
must "fake Netscape up" wait-window "qlfakebrowser Netscape" 20000
must "Hide" click frmMain btnHide
must "the vault hides" wait-hidden frmMain
xdotool key ctrl+alt+b
must "the chooser shows" wait-visible frmBoth 20000
check "Netscape's page" "http://ns.example/ff" get-text frmBoth CheckBox1
check "Firefox's page, named" "Firefox: ${base}third.html" get-text frmBoth CheckBox4
must "tick Firefox only" click frmBoth CheckBox4
must "OK" click frmBoth btnOK
check "its message" "${base}third.html has been added to your Quillory." message-text
must "dismiss it" answer ok
must "no second message" no-message 1500
check_sealed_values "$BOOKMARKS_KEY" Favorite 4
kill "$fake" 2>/dev/null
fake=""
ok "Ctrl+Alt+B lists Firefox's page in the chooser and adds it"

sleep 1
kill_vault
start_vault
log_in "firefox-pass"
rows=$(drv list-rows frmMain lvwBookmarks) || fail "cannot read the list"
for row in "page.html"$'\t'"Firefox test page" "other.html"$'\t'"The other Firefox page" "third.html"$'\t'"A third page"; do
    [[ "$rows" == *"/$row"$'\t\t\t'* ]] || fail "not listed with its title: $row in [$rows]"
done
ok "after a restart the three pages are listed with their addresses and titles"

host=$(pgrep -af "$firefox_dir" | grep -v -e firefox-esr -e http.server) ||
    fail "no host of this Firefox is running: $(pgrep -af "$firefox_dir")"
[[ "$host" == *qlconnect.exe* ]] || fail "the host is not qlconnect.exe: $host"
answer=$(firefox quit) || fail "Firefox did not end through Marionette:Quit: $answer"
rm -f "$firefox_dir/firefox.pid"
kill "$pages_pid" 2>/dev/null
pages_pid=""
for ((i = 0; i < 50; i++)); do pgrep -f "$firefox_dir" >/dev/null || break; sleep 0.1; done
left=$(pgrep -af "$firefox_dir") && fail "left running after Firefox quit: $left"
ok "Firefox quit through Marionette, and neither it nor the host is left running"
