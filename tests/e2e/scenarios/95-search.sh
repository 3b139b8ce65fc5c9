# The search box of the full view: a letter typed in the list starts it, the list shows what it finds in
# every group without regard to case or accents, the group selector is greyed meanwhile, Add still
# puts a bookmark into the group on display, and Esc gives that group back.
source "$(dirname "$0")/../lib.sh"

start_vault
first_run "search-pass"
add_group Work
add_bookmark "http://www.cafe.example/" "Le Café" "jean" "pw1"
add_bookmark "http://www.mail.example/" "Webmail" "JEAN.D" "pw2"
add_group Home
add_bookmark "http://www.shop.example/" "Shop" "buyer" "jean"
check "Home is on display" "Home" get-text frmMain comboGroup

must "focus the list" focus frmMain lvwBookmarks
must "type a letter in the list" type frmMain lvwBookmarks "j"
check "the letter went into the search box" "j" get-text frmMain edtSearch
must "type on in the box" type frmMain edtSearch "EAN"
check "every group's bookmarks with the user name, not the password" $'http://www.cafe.example/\tLe Caf\\xC3\\xA9\tjean\tpw1\tWork
http://www.mail.example/\tWebmail\tJEAN.D\tpw2\tWork' list-rows frmMain lvwBookmarks
check "the group selector is greyed" "disabled unchecked" state frmMain comboGroup
check "and keeps the group on display" "Home" get-text frmMain comboGroup
must "a search without accents" set-text frmMain edtSearch ""
must "type it" type frmMain edtSearch "cafe"
check "finds the accented description" $'http://www.cafe.example/\tLe Caf\\xC3\\xA9\tjean\tpw1\tWork' list-rows frmMain lvwBookmarks
shot "95-search.png"

add_bookmark "http://www.added.example/" "Added while searching" "" ""
check "Add used the group on display, and the new row shows beside what was found" $'http://www.added.example/\tAdded while searching\t\t\tHome
http://www.cafe.example/\tLe Caf\\xC3\\xA9\tjean\tpw1\tWork' list-rows frmMain lvwBookmarks

must "Esc in the box" key frmMain edtSearch ESCAPE
check "the box is empty" "" get-text frmMain edtSearch
check "the group selector is back" "enabled unchecked" state frmMain comboGroup
check "the group on display is shown again, with the bookmark added" $'http://www.added.example/\tAdded while searching\t\t\tHome
http://www.shop.example/\tShop\tbuyer\tjean\tHome' list-rows frmMain lvwBookmarks

must "Bookmarks > Find" menu frmMain "Bookmarks/Find"
must "type in the box" type frmMain edtSearch "shop"
check "the shop alone" $'http://www.shop.example/\tShop\tbuyer\tjean\tHome' list-rows frmMain lvwBookmarks
must "Esc" key frmMain edtSearch ESCAPE
check "Home again" "Home" get-text frmMain comboGroup
sleep 1
kill_vault
