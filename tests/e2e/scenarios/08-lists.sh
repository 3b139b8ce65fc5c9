# Groups and bookmarks through the dialogs: adding keeps the list sorted by address, editing changes the
# row, removing asks first; the last group on display and its bookmarks come back after a restart.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "lists-pass"
add_group Work
check "the new group is on display" "Work" get-text frmMain comboGroup
check "its list is empty" "0" list-count frmMain lvwBookmarks

add_bookmark "http://www.mid.example/" "Middle site" "" ""
add_bookmark "http://www.zeta.example/" "Last site" "zed" "zpw"
add_bookmark "http://www.alpha.example/" "First site" "al" "apw"
check "three rows sorted by address" $'http://www.alpha.example/\tFirst site\tal\tapw\tWork
http://www.mid.example/\tMiddle site\t\t\tWork
http://www.zeta.example/\tLast site\tzed\tzpw\tWork' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 4

must "select the middle row" list-select frmMain lvwBookmarks 1
check "it is selected" "1" list-selected frmMain lvwBookmarks
must "Edit" click frmMain btnEdit
must "the bookmark dialog shows" wait-visible frmAddWebSite
check "it is the edit one" "Edit Bookmark" caption frmAddWebSite
check "it holds the row's address" "http://www.mid.example/" get-text frmAddWebSite edtSiteAddress
check "and its description" "Middle site" get-text frmAddWebSite edtSiteDesc
must "change the description" set-text frmAddWebSite edtSiteDesc "Changed middle"
must "OK" click frmAddWebSite btnOK
must "the dialog goes" wait-hidden frmAddWebSite
check "the row changed, the others did not" $'http://www.alpha.example/\tFirst site\tal\tapw\tWork
http://www.mid.example/\tChanged middle\t\t\tWork
http://www.zeta.example/\tLast site\tzed\tzpw\tWork' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 4
stored=$(values_of "$BOOKMARKS_KEY")
[[ "$stored" != *"Changed middle"* && "$stored" != *"mid.example"* ]] || fail "the store holds plain text: $stored"
ok "the store holds no plain text"

must "select the first row" list-select frmMain lvwBookmarks 0
must "Remove" click frmMain btnRemove
check "it asks first" "Are you sure that you want to remove the selected bookmark(s)?" message-text
check "Yes or No" "Yes No" message-buttons
must "answer Yes" answer yes
check "the row is gone" $'http://www.mid.example/\tChanged middle\t\t\tWork
http://www.zeta.example/\tLast site\tzed\tzpw\tWork' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 3

add_group Home
check "Home is on display" "Home" get-text frmMain comboGroup
check "with no rows" "0" list-count frmMain lvwBookmarks
add_bookmark "http://www.home.example/" "At home" "me" "hpw"
check "its one row" $'http://www.home.example/\tAt home\tme\thpw\tHome' list-rows frmMain lvwBookmarks
check_sealed_values "$BOOKMARKS_KEY" Favorite 4
check_sealed_values "$GROUPS_KEY" Group 2 2  # numbered by their row in the combo box, after <Default> and <All>
sleep 2
kill_vault

start_vault
log_in "lists-pass"
check "Home is on display again" "Home" get-text frmMain comboGroup
check "with its bookmark" $'http://www.home.example/\tAt home\tme\thpw\tHome' list-rows frmMain lvwBookmarks
must "show Work" select frmMain comboGroup Work
sleep 1
check "Work's rows came back" $'http://www.mid.example/\tChanged middle\t\t\tWork
http://www.zeta.example/\tLast site\tzed\tzpw\tWork' list-rows frmMain lvwBookmarks
