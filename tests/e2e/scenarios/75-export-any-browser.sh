# The selected bookmarks saved as a bookmark file for any browser, from the Bookmarks menu's Export
# submenu through the real save dialog, which proposes "bookmarks.html" in the documents folder: a
# whole file in the format the browsers import, the bookmarks without a group at the top, a folder
# for each group, texts escaped, UTF-8 declared, no user name or password; saved again over the same
# file, which the dialog asks to replace.
source "$(dirname "$0")/../lib.sh"

file="$WINEPREFIX/drive_c/any.html"

start_vault
first_run "any-browser-pass"
must "<Default> on display" select frmMain comboGroup "<Default>"
add_bookmark "http://plain.example/" "No group" "u0" "secret-zero"
add_group Work
add_bookmark "http://www.one.example/?a=1&b=2" "One & <only>" "u1" "secret-one"
add_bookmark "http://www.two.example/" "Café two" "u2" "secret-two"
add_group "R&D"
add_bookmark "http://lab.example/" "Lab" "u3" "secret-three"
must "<All> on display" select frmMain comboGroup "<All>"
# Sorted by address, the first run's sample bookmark (http://www.korvath.com/) third: left out.
check "five rows" "5" list-count frmMain lvwBookmarks
must "select the four added" list-select frmMain lvwBookmarks 0 1 3 4

must "Bookmarks > Export > Bookmark File for Any Browser..." menu frmMain "Bookmarks/Export/Bookmark File for Any Browser..."
wait_dialog "Save As"
check_match "the dialog offers HTML files" 'HTML files \(\*\.html\)' child-texts "Save As"
check_match "it proposes bookmarks.html" $'(^|\n)bookmarks\\.html(\n|$)' child-texts "Save As"
check_match "in the documents folder" $'(^|\n)Documents(\n|$)' child-texts "Save As"
xdotool type --delay 50 'C:\any'
xdotool key Return
wait_file_change "$file" ""
ok "the file is written, with the default extension added"
check "the save says so" 'The selected bookmarks have been saved as C:\any.html.' message-text
must "OK" answer ok

grep -q secret "$file" && fail "a password is in the file"
grep -q korvath "$file" && fail "a bookmark that was not selected is in the file"
grep -Eq '"u[0-3]"|>u[0-3]<' "$file" && fail "a user name is in the file"
python3 - "$file" <<'PY' || fail "the file reads otherwise: $(cat "$file")"
import sys
from html.parser import HTMLParser
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"), raw[:60]
assert b'CONTENT="text/html; charset=UTF-8"' in raw
class Tree(HTMLParser):
    """(folder, address, title) of each link; folder is None at the top."""
    def __init__(self):
        super().__init__(); self.folders = []; self.pending = None; self.links = []; self.text = None; self.href = None
    def handle_starttag(self, tag, attrs):
        if tag == "h3": self.text = ""; self.href = None
        if tag == "a": self.text = ""; self.href = dict(attrs)["href"]
        if tag == "dl": self.folders.append(self.pending); self.pending = None
    def handle_endtag(self, tag):
        if tag == "h3": self.pending = self.text; self.text = None
        if tag == "a": self.links.append((self.folders[-1], self.href, self.text)); self.text = None
        if tag == "dl": self.folders.pop()
    def handle_data(self, data):
        if self.text is not None: self.text += data
t = Tree(); t.feed(raw.decode("utf-8"))
want = [(None, "http://plain.example/", "No group"),
        ("R&D", "http://lab.example/", "Lab"),
        ("Work", "http://www.one.example/?a=1&b=2", "One & <only>"),
        ("Work", "http://www.two.example/", "Caf\u00e9 two")]
sys.exit(0 if sorted(t.links, key=str) == sorted(want, key=str) else print(t.links) or 1)
PY
grep -q '>One &amp; &lt;only&gt;</A>' "$file" || fail "the description is not escaped: $(cat "$file")"
ok "the top level and a folder per group, each bookmark with its address and title, escaped, UTF-8"

# Again, one bookmark selected, over the same file: the dialog proposes it and asks to replace it.
before=$(md5sum <"$file")
must "select one" list-select frmMain lvwBookmarks 1
must "Bookmarks > Export > Bookmark File for Any Browser..." menu frmMain "Bookmarks/Export/Bookmark File for Any Browser..."
wait_dialog "Save As"
check_match "the name chosen last is preset" 'any' child-texts "Save As"
xdotool key Return
sleep 1
xdotool key Return # Yes: replace it
wait_file_change "$file" "$before"
check "the save says so" 'The selected bookmarks have been saved as C:\any.html.' message-text
must "OK" answer ok
[ "$(grep -c '<DT><A HREF=' "$file")" == 1 ] && grep -q 'HREF="http://plain.example/"' "$file" ||
    fail "the replaced file: $(cat "$file")"
ok "the file is replaced whole, with the one bookmark selected"
ls "$WINEPREFIX/drive_c" | grep -qi '^any.*\.tmp$\|~' && fail "something was left beside the file: $(ls "$WINEPREFIX/drive_c")"
ok "nothing left beside it"
