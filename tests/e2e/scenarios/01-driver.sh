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
shown() { # raw bytes -> as qldriver prints them
    local LC_ALL=C i c ch out=""
    for ((i = 0; i < ${#1}; i++)); do
        ch=${1:i:1}
        c=$(($(printf '%d' "'$ch") & 0xFF))
        if ((c >= 0x20 && c < 0x7F)); then out+=$ch; else out+=$(printf '\\x%02X' $c); fi
    done
    printf '%s' "$out"
}
verifier=$(scramble pass12345 pass12345 M)
must "seed-old-store" seed-old-store pass12345 M 'http://a.example/|||A&&&u@@@p***G' -g G
check "the old verifier" "$(shown "$verifier")" reg-read "$VAULT_KEY" Password
check "the old record" "Favorite00000	REG_SZ	$(shown "$(scramble 'http://a.example/|||A&&&u@@@p***G' "$verifier" M)")" \
    reg-values "$BOOKMARKS_KEY"
check "the old group" "Group00002	REG_SZ	$(shown "$(scramble G "$verifier" M)")" reg-values "$GROUPS_KEY"
must_not "reg-read of a missing value" reg-read "$VAULT_KEY" Nothing

must "close" close frmFixture
must "the form goes" wait-hidden frmFixture 10000
for i in $(seq 50); do kill -0 $fixture_pid 2>/dev/null || break; sleep 0.1; done
kill -0 $fixture_pid 2>/dev/null && fail "the fixture did not end"
ok "the fixture ended"
