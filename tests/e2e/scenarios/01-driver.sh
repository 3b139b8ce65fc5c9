# qldriver itself, against qlfixture: every command that the other scenarios rely on.
source "$(dirname "$0")/../lib.sh"

wine "$QL_FIXTURE" >>"$QL_VAULT_LOG" 2>&1 &
fixture_pid=$!
trap 'kill $fixture_pid 2>/dev/null; cleanup' EXIT

check "wait-window gives the outer rectangle" "100 50 400 300" wait-window Fixture 20000
check "a form by caption" "1" visible Fixture
check "caption" "Fixture" caption frmFixture
must_not "an unknown form" visible frmNothing
must_not "an unknown control" get-text frmFixture edtNothing
must "set-text" set-text frmFixture edtName "Ann Lee"
check "get-text" "Ann Lee" get-text frmFixture edtName
must "set-text on a password edit" set-text frmFixture edtSecret s3cret
check "get-text on a password edit" "s3cret" get-text frmFixture edtSecret
check "password-char of a password edit" "*" password-char frmFixture edtSecret
check "password-char of a plain edit" "" password-char frmFixture edtName
check "the fixture's A functions speak UTF-8" "65001" code-page frmFixture
must "set-text in UTF-8" set-text frmFixture edtName "Café"
check "get-text prints UTF-8 bytes escaped" 'Caf\xC3\xA9' get-text frmFixture edtName
must "set-text beyond ASCII" set-text frmFixture edtName "Café Ελληνικά 中文 😀"
check "get-text beyond ASCII" "$(shown "Café Ελληνικά 中文 😀")" get-text frmFixture edtName
must "set-text back" set-text frmFixture edtName "Ann Lee"

check "list-style" "report ownerdata" list-style frmFixture lvwRows
check "list-columns" $'Name\tCount' list-columns frmFixture lvwRows
check "list-count" "3" list-count frmFixture lvwRows
check "list-rows" $'row 0\t0\nrow 1\t10\nrow 2\t20' list-rows frmFixture lvwRows
must_not "list commands refuse other controls" list-count frmFixture edtName

check "menu-items of the bar" "File" menu-items frmFixture
check "menu-items of a menu" $'Add Row\n-\nExit' menu-items frmFixture File
must "menu posts the item's command" menu frmFixture "File/Add Row"
sleep 0.5
check "the command ran" "4" list-count frmFixture lvwRows
must_not "menu with an unknown item" menu frmFixture "File/Open"
must_not "menu on a submenu" menu frmFixture "File"

must "no-message while none is up" no-message 300
must "click" click frmFixture btnGo
check "message-text" 'Hello, Ann Lee.\n\nAgain?' message-text 10000
check "message-buttons" "Yes No" message-buttons
must_not "no-message while one is up" no-message 300
must_not "answer with a button the box lacks" answer ok 2000
must "answer yes" answer yes
check "the box answered yes" "yes" get-text frmFixture edtName
must "click again" click frmFixture btnGo
must "answer no" answer no
check "the box answered no" "no" get-text frmFixture edtName
must_not "message-text with no box" message-text 500

must "key RETURN" key frmFixture edtName RETURN
sleep 0.5
check "Enter reached the default command" "enter" get-text frmFixture edtName

# The old scrambler worked out here independently: seed = the key's byte sum; for each byte of marker + text,
# state = state * 134775813 + 1 (mod 2^32) and the byte grows by floor(state * 100 / 2^32), modulo 256.
scramble() { # text key marker -> raw bytes
    local LC_ALL=C text="$3$1" key=$2 state=0 i c ch out=""
    for ((i = 0; i < ${#key}; i++)); do state=$((state + ($(printf '%d' "'${key:i:1}") & 0xFF))); done
    for ((i = 0; i < ${#text}; i++)); do
        state=$(((state * 134775813 + 1) & 0xFFFFFFFF))
        c=$((($(printf '%d' "'${text:i:1}") + ((state * 100) >> 32)) & 0xFF))
        printf -v ch "\\$(printf '%03o' $c)"
        out+=$ch
    done
    printf '%s' "$out"
}
# The earlier versions wrote those bytes in the system's code page (Windows-1252 here); the registry gives
# them back as text, which the driver prints in UTF-8. Windows reads 0x80-0x9F by this table (the five
# bytes that 1252 leaves undefined as themselves) and the other bytes as Latin-1.
cp1252_high=(20AC 0081 201A 0192 201E 2026 2020 2021 02C6 2030 0160 2039 0152 008D 017D 008F
             0090 2018 2019 201C 201D 2022 2013 2014 02DC 2122 0161 203A 0153 009D 017E 0178)
from1252() {
    local out="" c i code
    local LC_ALL=C
    for ((i = 0; i < ${#1}; i++)); do
        c=$(($(printf '%d' "'${1:i:1}") & 0xFF))
        if ((c >= 0x80 && c < 0xA0)); then code=${cp1252_high[c - 0x80]}; else printf -v code '%04X' $c; fi
        out+="\\u$code"
    done
    LC_ALL=C.UTF-8
    printf "$out"
}
stored() { from1252 "$(scramble "$@")"; }
verifier=$(scramble pass12345 pass12345 M)
must "seed-old-store" seed-old-store pass12345 M 'http://a.example/|||A&&&u@@@p***G' -g G
check "the old verifier" "$(shown "$(stored pass12345 pass12345 M)")" reg-read "$VAULT_KEY" Password
check "the old record" "Favorite00000	REG_SZ	$(shown "$(stored 'http://a.example/|||A&&&u@@@p***G' "$verifier" M)")" \
    reg-values "$BOOKMARKS_KEY"
check "the old group" "Group00002	REG_SZ	$(shown "$(stored G "$verifier" M)")" reg-values "$GROUPS_KEY"
must_not "reg-read of a missing value" reg-read "$VAULT_KEY" Nothing

must "close" close frmFixture
must "the form goes" wait-hidden frmFixture 10000
for i in $(seq 50); do kill -0 $fixture_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $fixture_pid 2>/dev/null && fail "the fixture did not end"
ok "the fixture ended"
