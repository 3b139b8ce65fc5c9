# Copy puts the selected bookmarks on the clipboard as text that another program can read; Paste puts
# them into the group on display.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "clip-pass"
add_group Work
add_bookmark "http://www.one.example/" "One" "u1" "p1"
add_bookmark "http://www.two.example/" "Two" "u2" "p2"
check "two rows" $'http://www.one.example/\tOne\tu1\tp1\tWork\nhttp://www.two.example/\tTwo\tu2\tp2\tWork' list-rows frmMain lvwBookmarks
must "select both" list-select frmMain lvwBookmarks 0 1
check "both selected" "0 1" list-selected frmMain lvwBookmarks
must "Edit > Copy" menu frmMain "Edit/Copy"
sleep 1
check "the clipboard text, last row first" \
    'QLCOPYBEGIN\r\nhttp://www.two.example/\tTwo\tu2\tp2\t\r\nhttp://www.one.example/\tOne\tu1\tp1\t\r\nQLCOPYEND' \
    clipboard-text

add_group Home
check "Home is empty" "0" list-count frmMain lvwBookmarks
must "Edit > Paste" menu frmMain "Edit/Paste"
sleep 1
check "both pasted into Home" $'http://www.one.example/\tOne\tu1\tp1\tHome\nhttp://www.two.example/\tTwo\tu2\tp2\tHome' list-rows frmMain lvwBookmarks
must "show Work" select frmMain comboGroup Work
sleep 1
check "Work keeps its two" $'http://www.one.example/\tOne\tu1\tp1\tWork\nhttp://www.two.example/\tTwo\tu2\tp2\tWork' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 5
