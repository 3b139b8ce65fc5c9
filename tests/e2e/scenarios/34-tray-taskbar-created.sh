# The notification-area icon survives a restart of the shell: the icon that the shell forgot comes back
# when "TaskbarCreated" arrives.
source "$(dirname "$0")/../lib.sh"

wine reg add "${VAULT_KEY/HKCU/HKEY_CURRENT_USER}" /v Icon /t REG_DWORD /d 1 /f >/dev/null 2>&1
start_vault
first_run "taskbar-pass"
check "the icon is shown" 1 tray-shown
must "the shell forgets it" tray-forget
check "gone" 0 tray-shown
must "a new task bar says so" taskbar-created
sleep 1
check "the icon is back" 1 tray-shown
must "a second TaskbarCreated with the icon still there" taskbar-created
sleep 1
check "it stays" 1 tray-shown
must "double click on the icon" tray 515
check "the window answers it: the login panel" "$LOGIN_RECT" wait-window "Enter Password" 10000
