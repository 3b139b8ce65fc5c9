# The list on display saved as an HTML file through the real save dialog: from the Bookmarks menu's
# Export submenu (the dialog opens in the documents folder) with a name typed without its extension,
# then from the Export button's menu over the same file, which the dialog asks to replace; each save
# ends with a notice. The spreadsheet export then proposes the name with its own ending.
source "$(dirname "$0")/../lib.sh"

html="$WINEPREFIX/drive_c/list.htm"

start_vault
first_run "export-pass"
add_group Work
add_bookmark "http://www.one.example/" "One" "u1" "p1"
add_bookmark "http://www.two.example/" "Two & more" "u2" "p2"

must "Bookmarks > Export > HTML" menu frmMain "Bookmarks/Export/HTML"
wait_dialog "Save As"
check_match "the dialog offers the HTM filter" 'HTM files \(\*\.htm\)' child-texts "Save As"
check_match "the first one opens in the documents folder" $'(^|\n)Documents(\n|$)' child-texts "Save As"
xdotool type --delay 50 'C:\list'
xdotool key Return
wait_file_change "$html" ""
ok "the file is written, with the default extension added"
check "the save says so" 'The list has been saved as C:\list.htm.' message-text
must "OK" answer ok
grep -q '<table border="1" cellspacing="0" width="100%">' "$html" || fail "no table: $(cat "$html")"
grep -q 'http://www.korvath.com/' "$html" && fail "a row of another group is in the file"
grep -q 'Two &amp; more' "$html" || fail "the added row is missing or not escaped"
grep -q '>p2<' "$html" || fail "the password column is missing"
ok "the table holds the rows of the group on display, every column"
python3 - "$html" <<'PY' || fail "html.parser reads other cells"
import sys
from html.parser import HTMLParser
class Cells(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None
    def handle_starttag(self, tag, attrs):
        if tag == "tr": self.rows.append([])
        if tag == "td": self.cell = ""
    def handle_endtag(self, tag):
        if tag == "td": self.rows[-1].append(self.cell.strip()); self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Cells(); p.feed(open(sys.argv[1], encoding="utf-8").read())
want = [["Web Site", "Description", "User Name", "Password", "Group"],
        ["http://www.one.example/", "One", "u1", "p1", "Work"],
        ["http://www.two.example/", "Two & more", "u2", "p2", "Work"]]
sys.exit(0 if p.rows == want else print(p.rows) or 1)
PY
ok "html.parser reads the captions and both rows"

# The Export button's menu, over the same name: the dialog asks before replacing it.
before=$(md5sum <"$html")
add_bookmark "http://www.three.example/" "Three" "u3" "p3"
must "select a row" list-select frmMain lvwBookmarks 0
must "Export" click frmMain btnExport
sleep 1
xdotool key h
wait_dialog "Save As"
check_match "the name chosen last is preset" 'list' child-texts "Save As"
xdotool key Return
sleep 1
xdotool key Return # Yes: replace it
wait_file_change "$html" "$before"
grep -q 'http://www.three.example/' "$html" || fail "the third row is missing"
ok "the file is replaced with three rows"
check "the save says so" 'The list has been saved as C:\list.htm.' message-text
must "OK" answer ok

# The spreadsheet export proposes the same name as a spreadsheet's; Esc leaves the dialog.
must "Bookmarks > Export > Excel" menu frmMain "Bookmarks/Export/Excel"
wait_dialog "Save As"
check_match "the name proposed with the spreadsheet's ending" $'(^|\n)(C:\\\\)?list\\.xls(\n|$)' child-texts "Save As"
xdotool key Escape
for ((i = 0; i < 50; i++)); do drv child-texts "Save As" >/dev/null 2>&1 || break; sleep 0.2; done
must "Cancel saves nothing and says nothing" no-message 2000
[ ! -e "$WINEPREFIX/drive_c/list.xls" ] || fail "Cancel wrote a file"
ok "Cancel writes nothing"
