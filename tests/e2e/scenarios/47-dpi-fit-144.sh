# At 144 dots per inch on a screen of 1366 x 768, every window of the vault, the installer and the uninstaller
# lies inside the work area, with its controls inside it.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../fit_lib.sh"

fit_all 144 1366 768
