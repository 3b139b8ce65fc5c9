# The printed list on the test command's CUPS PDF queue: the Print button, the print dialog with all
# pages, one landscape page with the headings, the rows of the group on display and the footer, and a
# notice that the print ended; then a printer font chosen in the font dialog (opened on Arial at the
# list's size) is the one printed, and the dialog opens on it the next time.
source "$(dirname "$0")/../lib.sh"

use_printer
marker=$(mktemp)
trap 'rm -f "$marker"; cleanup' EXIT
new_pdf() { find "$pdfs" -maxdepth 1 -name 'Quillory*.pdf' ! -name '*print_canvas*' -newer "$marker" 2>/dev/null | head -1; }

start_vault
first_run "print-pass"
add_group Work
add_bookmark "http://www.one.example/" "One" "u1" "p1"
add_bookmark "http://www.two.example/" "Two" "u2" "p2"

must "Print" click frmMain btnPrint
wait_dialog "Print"
ok "the print dialog"
xdotool key Return
for ((i = 0; i < 150; i++)); do [ -n "$(new_pdf)" ] && break; sleep 0.2; done
pdf=$(new_pdf)
[ -n "$pdf" ] || fail "no PDF came out of the queue"
sleep 1 # the queue writes the file before it closes it
ok "one print document: $(basename "$pdf")"
check "the print says it ended" "1 page has been printed." message-text 20000
must "OK" answer ok
info=$(pdfinfo "$pdf")
[ "$(awk '/^Pages:/ {print $2}' <<<"$info")" == 1 ] || fail "not one page: $info"
# Wine's PostScript driver gives a landscape page as a portrait sheet turned by 90 degrees.
read -r w h < <(awk '/^Page size:/ {print $3, $5}' <<<"$info")
rot=$(awk '/^Page rot:/ {print $3}' <<<"$info")
awk -v w="$w" -v h="$h" -v r="${rot:-0}" 'BEGIN { exit !((w > h) != (r == 90 || r == 270)) }' ||
    fail "not landscape: $w x $h turned by ${rot:-0}"
ok "one landscape page"
text=$(pdftotext -layout "$pdf" -)
for want in "Group" "Web Site" "Description" "User Name" "Password" "Page 1 of 1" \
    "http://www.one.example/" "http://www.two.example/" "u2" "p2" "Work"; do
    grep -qF -- "$want" <<<"$text" || fail "\"$want\" is not on the page: $text"
done
grep -qF "korvath" <<<"$text" && fail "a row of another group was printed"
ok "headings, both rows with their passwords, and the footer"
pdffonts "$pdf" | grep -qi 'mono\|courier' && fail "a fixed-pitch font in the first print: $(pdffonts "$pdf")"

# File > Printer Font Setup: a font typed into the dialog's name field, OK; the next print uses it.
must "File > Printer Font Setup" menu frmMain "File/Printer Font Setup"
wait_dialog "Font"
check_match "the font dialog opens at Arial" $'(^|\n)Arial(\n|$)' child-texts "Font"
check_match "at the list's size" $'(^|\n)8(\n|$)' child-texts "Font"
xdotool key ctrl+a
xdotool type --delay 50 'Courier New'
xdotool key Return
for ((i = 0; i < 50; i++)); do drv child-texts "Font" >/dev/null 2>&1 || break; sleep 0.2; done
touch "$marker"
sleep 1
must "Print" click frmMain btnPrint
wait_dialog "Print"
xdotool key Return
for ((i = 0; i < 150; i++)); do [ -n "$(new_pdf)" ] && break; sleep 0.2; done
pdf=$(new_pdf)
[ -n "$pdf" ] || fail "no second PDF"
sleep 1
check "the second print says it ended" "1 page has been printed." message-text 20000
must "OK" answer ok
fonts=$(pdffonts "$pdf")
grep -qi 'mono\|courier' <<<"$fonts" || fail "the chosen font is not in the print: $fonts"
ok "the chosen printer font is printed: $(grep -io '[a-z-]*\(mono\|courier\)[a-z-]*' <<<"$fonts" | head -1)"

# Printer Font Setup again: it opens on the font in use, its name and its size; Esc keeps it.
must "File > Printer Font Setup" menu frmMain "File/Printer Font Setup"
wait_dialog "Font"
check_match "it opens on the font in use" $'(^|\n)Courier New(\n|$)' child-texts "Font"
check_match "at its size" $'(^|\n)8(\n|$)' child-texts "Font"
xdotool key Escape
for ((i = 0; i < 50; i++)); do drv child-texts "Font" >/dev/null 2>&1 || break; sleep 0.2; done
must "Cancel says nothing" no-message 2000
