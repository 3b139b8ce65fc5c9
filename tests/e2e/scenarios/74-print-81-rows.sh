# A list of 81 rows printed on the test command's CUPS PDF queue: every page a landscape print document
# of its own with the headings, its share of the rows in list order and the footer "Page n of t"; the
# page count follows the rows that fit on a page at the default print font (Arial, the list's 8 points).
# With QL_SHOTS set it takes the pictures of the print dialog and of the first printed page.
source "$(dirname "$0")/../lib.sh"

use_printer
marker=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$marker" "$work"; cleanup' EXIT
# This run's print documents, in the order the queue took them (its job numbers).
new_pdfs() {
    find "$pdfs" -maxdepth 1 -name 'Quillory*.pdf' ! -name '*print_canvas*' -newer "$marker" -printf '%f\n' 2>/dev/null |
        sed -n 's/.*job_\([0-9]*\)\.pdf$/\1 &/p' | sort -n | cut -d' ' -f2
}

rows=81
records=()
for ((i = 1; i <= rows; i++)); do
    n=$(printf '%02d' "$i")
    records+=("http://www.site$n.example/|||Site $n&&&user$n@@@pass$n***Work")
done
must "seed a store of $rows bookmarks" seed-old-store "print-pass" "M" "${records[@]}" -g Work
start_vault
log_in "print-pass"
check "all $rows rows on display" "$rows" list-count frmMain lvwBookmarks

must "Print" click frmMain btnPrint
wait_dialog "Print"
ok "the print dialog"
sleep 1
dialog_texts=$(drv child-texts "Print")
shot print-dialog.png
xdotool key Return
# The pages come out one document each; the count is settled when no new one came for a few seconds.
last="" still=0
for ((i = 0; i < 300 && still < 15; i++)); do
    sleep 0.2
    now=$(new_pdfs | tr '\n' ' ')
    if [ -n "$now" ] && [ "$now" == "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$now
done
mapfile -t docs < <(new_pdfs)
pages=${#docs[@]}
((pages > 0)) || fail "no PDF came out of the queue"
ok "$pages print documents"
check "the print says it ended" "$pages pages have been printed." message-text 20000
must "OK" answer ok

# Each document: one landscape page (Wine's PostScript driver gives it as a portrait sheet turned by 90
# degrees); its text as pdftotext reads it, in reading order.
per_page=()
for ((p = 0; p < pages; p++)); do
    pdf="$pdfs/${docs[p]}"
    info=$(pdfinfo "$pdf") || fail "pdfinfo cannot read ${docs[p]}"
    [ "$(awk '/^Pages:/ {print $2}' <<<"$info")" == 1 ] || fail "${docs[p]} is not one page: $info"
    read -r w h < <(awk '/^Page size:/ {print $3, $5}' <<<"$info")
    rot=$(awk '/^Page rot:/ {print $3}' <<<"$info")
    awk -v w="$w" -v h="$h" -v r="${rot:-0}" 'BEGIN { exit !((w > h) != (r == 90 || r == 270)) }' ||
        fail "page $((p + 1)) is not landscape: $w x $h turned by ${rot:-0}"
    pdftotext -layout "$pdf" "$work/$p.txt" || fail "pdftotext cannot read ${docs[p]}"
    for want in "Group" "Web Site" "Description" "User Name" "Password" "Page $((p + 1)) of $pages"; do
        grep -qF -- "$want" "$work/$p.txt" || fail "\"$want\" is not on page $((p + 1)): $(cat "$work/$p.txt")"
    done
    per_page+=("$(grep -c 'http://www.site' "$work/$p.txt")")
done
ok "every page landscape, with the headings and its footer \"Page n of $pages\""

# R rows on every page but the last, which holds the rest; so t = ceil(81 / R).
R=${per_page[0]}
for ((p = 0; p < pages - 1; p++)); do
    [ "${per_page[p]}" == "$R" ] || fail "page $((p + 1)) holds ${per_page[p]} rows, page 1 $R: ${per_page[*]}"
done
rest=$((rows - (pages - 1) * R))
((rest >= 1 && rest <= R)) || fail "the last page holds ${per_page[pages - 1]} rows of $rows at $R a page"
[ "${per_page[pages - 1]}" == "$rest" ] || fail "the last page holds ${per_page[pages - 1]} rows, not the $rest left"
[ "$pages" == $(((rows + R - 1) / R)) ] || fail "$pages pages for $rows rows at $R a page"
# R = H / h - 5 in printer units: H the printable height, the short side of the queue's imageable area
# (its PPD) at its resolution; h the line height, the distance of the rows on page 1 (pdftotext -bbox).
ppd=/etc/cups/ppd/PDF.ppd
size=$(awk -F': *' '/^\*DefaultPageSize:/ {print $2}' "$ppd" | tr -d '\r')
dpi=$(awk -F': *' '/^\*DefaultResolution:/ {print $2 + 0}' "$ppd")
read -r llx lly urx ury < <(grep "^\*ImageableArea $size[/:]" "$ppd" | grep -o '"[^"]*"' | tr -d '"')
[ -n "$ury" ] && ((dpi > 0)) || fail "no imageable area or resolution of $size in $ppd"
pdftotext -bbox -f 1 -l 1 "$pdfs/${docs[0]}" - | grep 'http://www.site' |
    sed 's/.*yMin="\([0-9.]*\)".*/\1/' >"$work/rows-y" || fail "pdftotext -bbox"
expected=$(awk -v dpi="$dpi" -v w="$(awk -v a="$llx" -v b="$urx" 'BEGIN { print b - a }')" \
    -v h="$(awk -v a="$lly" -v b="$ury" 'BEGIN { print b - a }')" '
    NR == 1 { first = $1 } { last = $1; n = NR }
    END { pitch = (last - first) / (n - 1); line = int(pitch * dpi / 72 + 0.5)
          H = int((w < h ? w : h) * dpi / 72); print int(H / line) - 5 }' "$work/rows-y")
[ "$R" == "$expected" ] || fail "$R rows a page; the page ($size at $dpi dpi) and the line height give $expected"
ok "$R rows a page (${per_page[*]}): $pages pages for $rows rows"
# The dialog offered the same pages: its range fields held 1 and the page count.
grep -qx 1 <<<"$dialog_texts" && grep -qx "$pages" <<<"$dialog_texts" ||
    fail "the print dialog's page range is not 1 to $pages: [$dialog_texts]"
ok "the print dialog offered pages 1 to $pages"

# Every row once, in list order, with every cell: the group, address, description, user name, password.
got=$(for ((p = 0; p < pages; p++)); do cat "$work/$p.txt"; done | grep -o 'site[0-9]*' | sed 's/site//' | tr '\n' ' ')
want=$(seq -f '%02g' 1 $rows | tr '\n' ' ')
[ "$got" == "$want" ] || fail "the rows printed: [$got]"
for ((p = 0; p < pages; p++)); do
    while read -r line; do
        n=$(grep -o 'site[0-9]*' <<<"$line" | sed 's/site//')
        [[ "$line" =~ ^\ *Work\ +http://www\.site$n\.example/\ +Site\ $n\ +user$n\ +pass$n\ *$ ]] ||
            fail "the row of site$n on page $((p + 1)): [$line]"
    done < <(grep 'http://www.site' "$work/$p.txt")
done
ok "all $rows rows once, in list order, each with its five cells"

if [ -n "${QL_SHOTS:-}" ]; then
    pdftoppm -png -r 90 -singlefile "$pdfs/${docs[0]}" "$work/page" || fail "pdftoppm"
    cp "$work/page.png" "$QL_SHOTS/printed-page.png"
fi
