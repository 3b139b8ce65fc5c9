#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the vault under Wine in the project's own prefix.
# With a display it runs there; without one it runs on a virtual display, saves a screenshot and
# prints its path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
QL_SKIP_WIN64=1 "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
vault="$root/build/win32/vault/ui/win32/qlvault.exe"
# --install: the one setup program's windows, which install the vault into the prefix and start it.
if [ "${1:-}" == --install ]; then
  [ -n "${DISPLAY:-}" ] || { echo "run.sh --install needs a display: the installer asks its questions there" >&2; exit 1; }
  exec wine "$root/build/win32/setup/qlsetup.exe"
fi
if [ -n "${DISPLAY:-}" ]; then
  exec wine "$vault" "$@"
fi
shot="$root/build/screenshots/vault.png"
mkdir -p "$(dirname "$shot")"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  wine explorer /desktop=Quillory,1024x768 "$1" &
  sleep 12
  import -window root "$2"
  wineserver -k' _ "$vault" "$shot" >/dev/null 2>&1 || true
echo "The vault ran on a virtual display; screenshot: $shot"
