# The import from today's browsers: a Chromium Bookmarks file placed at Chrome's and Edge's places of the
# prefix (each with a "Local State" naming the profile), and a Firefox profile (profiles.ini and its
# places.sqlite, with its -wal when there is one). With no old browser on the machine the dialog opens on
# the page of today's browsers, which lists the three profiles with their counts and the removal box off;
# each profile's bookmarks are imported with Select All, and every bookmark is then in the vault in the
# group of its innermost folder (worked out from the files by tests/e2e/browser_expect.py, not by the vault).
#
# The files: QL_CHROME_BOOKMARKS (a Bookmarks file) and QL_FIREFOX_PLACES (a places.sqlite, its
# places.sqlite-wal beside it taken along); by default Chromium and Firefox make them
# (tests/browsers/make_profiles.sh), or where they are not installed the tests' own writers do
# (qldriver browser-write).
source "$(dirname "$0")/../lib.sh"

expect="$(dirname "$0")/../browser_expect.py"
user_dir="$WINEPREFIX/drive_c/users/${USER:-$(id -un)}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chrome_file=${QL_CHROME_BOOKMARKS:-}
places_file=${QL_FIREFOX_PLACES:-}
# Without them, the real browsers make the files when they are installed: Chromium's Bookmarks, and the
# places.sqlite that Firefox holds while it runs, its newest bookmarks still in the -wal.
if { [ -z "$chrome_file" ] || [ -z "$places_file" ]; } && command -v chromium >/dev/null &&
  command -v firefox-esr >/dev/null; then
  "$(dirname "$0")/../../browsers/make_profiles.sh" "$work/peers" >"$work/peers.log" 2>&1 ||
    fail "the real browsers made no files: $(tail -20 "$work/peers.log")"
  chrome_file=${chrome_file:-$work/peers/chromium/Bookmarks}
  places_file=${places_file:-$work/peers/firefox-running/places.sqlite}
  [ -s "$places_file-wal" ] || fail "Firefox's running copy has no -wal"
  ok "Chromium and Firefox made the files"
fi
if [ -z "$chrome_file" ] || [ -z "$places_file" ]; then
  must "the tests' writers make the browsers' files" browser-write "$(winepath -w "$work/Bookmarks")" \
    "$(winepath -w "$work/places.sqlite")"
  chrome_file=${chrome_file:-$work/Bookmarks}
  places_file=${places_file:-$work/places.sqlite}
fi
[ -s "$chrome_file" ] && [ -s "$places_file" ] || fail "no browser files: $chrome_file $places_file"
ok "the files: $chrome_file, $places_file"

local_state='{"profile":{"info_cache":{"Default":{"name":"Person 1"}}}}'
for browser in "Google/Chrome" "Microsoft/Edge"; do
  mkdir -p "$user_dir/AppData/Local/$browser/User Data/Default"
  cp "$chrome_file" "$user_dir/AppData/Local/$browser/User Data/Default/Bookmarks"
  printf '%s' "$local_state" >"$user_dir/AppData/Local/$browser/User Data/Local State"
done
firefox="$user_dir/AppData/Roaming/Mozilla/Firefox"
mkdir -p "$firefox/Profiles/qltest.default-release"
printf '[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/qltest.default-release\r\nDefault=1\r\n' \
  >"$firefox/profiles.ini"
cp "$places_file" "$firefox/Profiles/qltest.default-release/places.sqlite"
[ -f "$places_file-wal" ] && cp "$places_file-wal" "$firefox/Profiles/qltest.default-release/places.sqlite-wal"

chrome_count=$(python3 "$expect" count chrome "$chrome_file") || fail "the Bookmarks file cannot be read"
firefox_count=$(python3 "$expect" count firefox "$places_file") || fail "places.sqlite cannot be read"
if [ -f "$places_file-wal" ]; then
  cp "$places_file" "$work/c.sqlite" && cp "$places_file-wal" "$work/c.sqlite-wal" || fail "a copy of the WAL"
  firefox_count=$(python3 "$expect" count firefox "$work/c.sqlite")
fi

start_vault
first_run "browsers-pass"
must "Import on the toolbar" click frmMain btnImport
must "the import dialog" wait-visible frmImport
for ((i = 0; i < 100; i++)); do [ "$(drv list-count frmImport lvwBrowserProfiles 2>/dev/null)" == 3 ] && break; sleep 0.2; done
check "it opens on the page of today's browsers" 1 visible frmImport lvwBrowserProfiles
check "the page's columns" $'Browser\tProfile\tBookmarks' list-columns frmImport lvwBrowserProfiles
check "every profile with its count" "Chrome"$'\t'"Person 1"$'\t'"$chrome_count
Edge"$'\t'"Person 1"$'\t'"$chrome_count
Firefox"$'\t'"default-release"$'\t'"$firefox_count" list-rows frmImport lvwBrowserProfiles
check "the removal box is off here" "disabled unchecked" state frmImport cbxRemoveFromBrowser
check "the first profile is shown" 0 list-selected frmImport lvwBrowserProfiles
check "its bookmarks" "$chrome_count" list-count frmImport lvwBrowserBookmarks
shot import-browsers.png

# The profiles one after the other: Chrome, Edge (the same file: nothing new), Firefox.
import_profile() { # row, what, kind, file, count
  local counts
  counts=$(python3 "$expect" new "$work/held" "$3" "$4") || fail "counting what is new in $2"
  read -r added held <<<"$counts"
  must "the import dialog" wait-visible frmImport
  for ((i = 0; i < 100; i++)); do [ "$(drv list-count frmImport lvwBrowserProfiles 2>/dev/null)" == 3 ] && break; sleep 0.2; done
  must "the $2 profile" list-select frmImport lvwBrowserProfiles "$1"
  for ((i = 0; i < 50; i++)); do [ "$(drv list-count frmImport lvwBrowserBookmarks 2>/dev/null)" == "$5" ] && break; sleep 0.1; done
  check "the $2 bookmarks listed" "$5" list-count frmImport lvwBrowserBookmarks
  must "Select All" click frmImport btnBrowserSelectAll
  must "Import Now" click frmImport btnImportNow
  must "the dialog goes" wait-hidden frmImport
  check_match "the notice of what came in from $2" \
    "^$added bookmarks? (was|were) added to your vault; $held (was|were) already in it\.$" message-text
  must "OK" answer ok
}
echo "http://www.korvath.com/" >"$work/held"
firefox_read=$places_file
if [ -f "$places_file-wal" ]; then
  cp "$places_file" "$work/p.sqlite" && cp "$places_file-wal" "$work/p.sqlite-wal" || fail "a copy of the WAL"
  firefox_read=$work/p.sqlite
fi
import_profile 0 Chrome chrome "$chrome_file" "$chrome_count"
must "Import" click frmMain btnImport
import_profile 1 Edge chrome "$chrome_file" "$chrome_count"
must "Import" click frmMain btnImport
import_profile 2 Firefox firefox "$firefox_read" "$firefox_count"

drv list-rows frmMain lvwBookmarks >"$work/rows" || fail "the main list"
python3 "$expect" check "$work/rows" chrome "$chrome_file" firefox "$firefox_read" || fail "the vault's bookmarks"
ok "every bookmark of both files is in the vault in its group"
check "all on display" "<All>" get-text frmMain comboGroup
[ "$(sha256sum <"$chrome_file")" == "$(sha256sum <"$user_dir/AppData/Local/Google/Chrome/User Data/Default/Bookmarks")" ] \
  || fail "Chrome's file changed"
ok "the browsers' files are as they were"
temp_unix=$(winepath -u "$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')" 2>/dev/null)
[ -d "$temp_unix" ] || fail "the temporary folder: [$temp_unix]"
leftover=$(find "$temp_unix" "$WINEPREFIX/drive_c/users" -maxdepth 4 -name 'Quillory-*' 2>/dev/null)
[ -z "$leftover" ] || fail "a scratch folder was left: $leftover"
ok "no scratch folder left behind in $temp_unix"

# After a restart the bookmarks are there, and Cancel on the page remembers it by its own name.
must "Import" click frmMain btnImport
must "the import dialog" wait-visible frmImport
must "Cancel" click frmImport btnCancel
must "the dialog goes" wait-hidden frmImport
check "the page is remembered" Browsers reg-read 'HKLM\Software\zov' Browser
must "close" close frmMain
must "answer Yes" answer yes
wait_vault_end 20
start_vault
log_in "browsers-pass"
drv list-rows frmMain lvwBookmarks >"$work/rows" || fail "the main list after a restart"
python3 "$expect" check "$work/rows" chrome "$chrome_file" firefox "$firefox_read" || fail "after a restart"
ok "every bookmark is there after a restart"
