# Helpers for the installer's scenarios, sourced after lib.sh. The prefix's Desktop and documents
# folders are pointed into the test's own folder (Wine links them to HOME), so shortcuts land there.
readonly UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillory'
readonly WINE_USER="${USER:-$(id -un)}"
readonly USER_DIR="$WINEPREFIX/drive_c/users/$WINE_USER"
readonly START_GROUP_UNIX="$USER_DIR/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillory"
readonly START_GROUP='C:\users\'"$WINE_USER"'\AppData\Roaming\Microsoft\Windows\Start Menu\programs\Quillory'
readonly DESKTOP='C:\users\'"$WINE_USER"'\Desktop'
readonly SHOTS="${QL_VAULT_LOG%.vault}"
setup_pid=""
unql_pid=""

# The test's own home: the Desktop and documents links of the copied prefix lead into it.
export HOME="$WINEPREFIX/home"
mkdir -p "$HOME"
for link in Desktop Documents Downloads Music Pictures Videos; do
    rm -f "$USER_DIR/$link"
    ln -s "$HOME" "$USER_DIR/$link"
done

start_setup() {
    echo "--- starting qlsetup.exe" >>"$QL_VAULT_LOG"
    wine "$QL_SETUP" >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    setup_pid=$!
}

start_unql() {
    echo "--- starting unql.exe" >>"$QL_VAULT_LOG"
    wine 'C:\windows\unql.exe' >>"$QL_VAULT_LOG" 2>&1 </dev/null &
    unql_pid=$!
}

# wait_gone PID SECONDS WHAT: the process has ended within that time.
wait_gone() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null; ok "$3 ended"; return 0; }
        sleep 0.1
    done
    fail "$3 did not end within $2 s"
}

# shot NAME [FORM]: a screenshot of the virtual desktop, or of the form's window alone, into the logs.
shot() {
    local rect x y w h
    if [ -n "${2:-}" ] && rect=$(drv rect "$2" 2>/dev/null); then
        read -r x y w h <<<"$rect"
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$SHOTS-$1.png" 2>/dev/null || true
    else
        import -window root "$SHOTS-$1.png" 2>/dev/null || true
    fi
}

# Agree, and the installation window comes up.
agree() {
    must "the agreement shows" wait-window "License Agreement & Disclaimer" 30000
    sleep 1
    shot agreement Form4
    must "Agree" click Form4 Button1
    must "the installation window shows" wait-window "Installation" 10000
}

ticks_and_install() {
    must "tick the desktop icon" click Form1 CheckBox1
    must "tick the Start menu" click Form1 CheckBox2
    install_clicked=$(date +%s.%N)
    must "Install" click Form1 BitBtn3
}

# Answers the profile search's question (Netscape 6 is not registered) with Yes: drive C: is searched.
# With "panel", the installation window shows its processing panel meanwhile, not a blank area: in a
# screenshot, the strip at the top of its client area, above the question, holds the text
# "Installing: Please wait..." (more than one colour) on the panel, with none of the window's own
# blue that the panel covers.
answer_profile_search() {
    check_match "the profile search asks" '^Netscape 6 has not registered itself' message-text 30000
    sleep 0.5
    shot netscape-question
    if [ "${1:-}" == panel ]; then
        local x y w h cw ch left top strip colours blue
        read -r x y w h <<<"$(drv rect Form1)"
        read -r cw ch <<<"$(drv client Form1)"
        left=$((x + (w - cw) / 2))
        top=$((y + h - ch - (w - cw) / 2))
        strip="$((cw - 20))x$((ch * 20 / 184))+$((left + 10))+$((top + ch * 6 / 184))"
        colours=$(convert "$SHOTS-netscape-question.png" -crop "$strip" +repage -format %k info:) ||
            fail "the screenshot cannot be read"
        # The form's background, 0x00F0E0D0 as the program gives it (0x00BBGGRR).
        blue=$(convert "$SHOTS-netscape-question.png" -crop "$strip" +repage -fill black +opaque '#D0E0F0' \
            -format '%[fx:mean>0]' info:)
        [ "$colours" -gt 1 ] && [ "$blue" == 0 ] && ok "the processing panel shows its text ($colours colours)" ||
            fail "the installation window does not show its panel while the question is up ($colours colours, own background: $blue)"
    fi
    must "Yes: search C:" answer yes
}

# wait_shown FORM CONTROL SECONDS: the control is visible within that time.
wait_shown() {
    local i
    for ((i = 0; i < $3 * 5; i++)); do
        [ "$(drv visible "$1" "$2" 2>/dev/null)" == 1 ] && { ok "$1 $2 is shown"; return 0; }
        sleep 0.2
    done
    fail "$1 $2 is not shown within $3 s"
}

# finish_install [enter]: the completion panel, left with its OK (or with Enter, which must be its OK,
# focused, and must not install again).
finish_install() {
    wait_shown Form1 pnlComplete 120
    check "it says so" "Install Completed Successfully!" get-text Form1 Label4
    shot installed Form1
    [ -n "${install_clicked:-}" ] &&
        echo "from Install to the completion panel: $(echo "$(date +%s.%N) - $install_clicked" | bc) s (the drive search included)"
    if [ "${1:-}" == enter ]; then
        check "its OK has the focus" $'Form1\tInstallation\tButton1' foreground
        must "Enter" key Form1 Button1 RETURN
        must_not "no error message: Enter is the panel's OK" message-text 2000
    else
        must "OK" click Form1 Button1
    fi
    wait_gone "$setup_pid" 30 "qlsetup.exe"
}

# A whole installation into the default folder, both shortcuts ticked (when "ticks" is given).
install_default() {
    start_setup
    agree
    if [ "${1:-}" == ticks ]; then
        ticks_and_install
    else
        install_clicked=$(date +%s.%N)
        must "Install" click Form1 BitBtn3
    fi
    answer_previous="${answer_previous:-}"
    for a in $answer_previous; do
        check_match "a question about the previous version" "${QUESTIONS[$a]}" message-text 30000
        must "answer ${a#*:}" answer "${a#*:}"
    done
    answer_profile_search
    finish_install
}

# The questions about a previous password, by position, for answer_previous ("1:no 2:yes").
declare -A QUESTIONS=(
    [1:yes]='^Setup has detected a previous version of Quillory' [1:no]='^Setup has detected a previous version of Quillory'
    [2:yes]='^Last chance: Are you sure you want to LOSE' [2:no]='^Last chance: Are you sure you want to LOSE'
)

# Closes the vault that the installer started (its close question answered Yes) and Notepad.
close_vault_and_notepad() {
    must "Notepad shows the readme" wait-window "readme.txt - Notepad" 30000
    must "close Notepad" close "readme.txt - Notepad"
    must "close the vault" close frmMain
    must "it asks" message-text 10000
    must "Yes" answer yes
    must_not "the vault has gone" wait-window Quillory 500
    for ((i = 0; i < 50; i++)); do drv wait-hidden frmMain 200 >/dev/null 2>&1 && break; sleep 0.2; done
}
