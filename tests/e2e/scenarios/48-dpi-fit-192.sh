# At 192 dots per inch on a screen of 2560 x 1440, every window of the vault, the installer and the uninstaller
# lies inside the work area, with its controls inside it.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../fit_lib.sh"

fit_all 192 2560 1440
