# "Show passwords in the list" off: the Password column shows bullets, Ctrl+H shows the selected row's for a
# few seconds; the bookmark dialog's password starts masked and Show unmasks it; Generate... fills it by the
# rule chosen; About Quillory names the version and the program's path.
source "$(dirname "$0")/../lib.sh"

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v ShowPasswords /t REG_DWORD /d 0 /f >/dev/null 2>&1
start_vault
first_run "hide-pass"
add_group Work
add_bookmark "http://www.bank.example/" "Bank" "jdoe" "s3cret-Pw"
bullets=$(printf '\\xE2\\x80\\xA2%.0s' 1 2 3 4 5 6 7 8)
check "the password shows as bullets" "http://www.bank.example/	Bank	jdoe	$bullets	Work" list-rows frmMain lvwBookmarks

must "the list has the focus" focus frmMain lvwBookmarks
must "select the bank" list-select frmMain lvwBookmarks 0
xdotool key ctrl+h
sleep 1
check "Ctrl+H shows it" "http://www.bank.example/	Bank	jdoe	s3cret-Pw	Work" list-rows frmMain lvwBookmarks
sleep 6
check "a few seconds later the bullets are back" "http://www.bank.example/	Bank	jdoe	$bullets	Work" list-rows frmMain lvwBookmarks

must "Edit" click frmMain btnEdit
must "the bookmark dialog shows" wait-visible frmAddWebSite
check "its password is masked" "*" password-char frmAddWebSite edtPassword
must "Show" click frmAddWebSite btnShowPassword
sleep 1
check "Show unmasks it" "" password-char frmAddWebSite edtPassword
must "Generate..." click frmAddWebSite btnGenerate
must "the generator shows" wait-visible frmGenerate
check "its length" "20" get-text frmGenerate edtLength
must "length 16" set-text frmGenerate edtLength 16
must "OK" click frmGenerate btnOK
must "the generator goes" wait-hidden frmGenerate
check_match "a password of 16 characters" '^.{16}$' get-text frmAddWebSite edtPassword
generated=$(drv get-text frmAddWebSite edtPassword)
must "OK" click frmAddWebSite btnOK
must "the dialog goes" wait-hidden frmAddWebSite
check "the new password is stored, still hidden" "http://www.bank.example/	Bank	jdoe	$bullets	Work" list-rows frmMain lvwBookmarks
must "select the bank" list-select frmMain lvwBookmarks 0
must "Edit > Show Password" menu frmMain "Edit/Show Password"
sleep 1
check "it is the generated one" "http://www.bank.example/	Bank	jdoe	$generated	Work" list-rows frmMain lvwBookmarks

must "About > About Quillory..." menu frmMain "About/About Quillory..."
check_match "the About box" '^Quillory [0-9]+\.[0-9]+\.[0-9]+.*Program: .*qlvault\.exe' message-text
must "OK" answer ok
