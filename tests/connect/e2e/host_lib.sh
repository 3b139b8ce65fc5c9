# What the browser scenarios share: the host program of the build, and the wrapper that a browser's host
# manifest names, which starts qlconnect.exe under Wine in the scenario's prefix. Sourced after
# tests/e2e/lib.sh.
connect_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
QL_BUILD_ROOT="${QL_VAULT%/vault/ui/win32/qlvault.exe}"
QL_CONNECT="$QL_BUILD_ROOT/connect/qlconnect.exe"

# write_host_wrapper PATH: the executable wrapper, its errors in the vault's log.
write_host_wrapper() {
    [ -f "$QL_CONNECT" ] || fail "qlconnect.exe is not built: $QL_CONNECT"
    cat >"$1" <<WRAP
#!/bin/bash
export WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='${WINEDLLOVERRIDES:-}' HOME='$HOME' DISPLAY='${DISPLAY:-}' LANG=C.UTF-8
exec wine '$QL_CONNECT' "\$@" 2>>'$QL_VAULT_LOG'
WRAP
    chmod +x "$1"
}
