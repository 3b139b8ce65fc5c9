#!/usr/bin/env bash
# The browser connection's benchmark: from the extension's action in Chromium to the vault's confirmation
# on screen, beside a capture from one DDE browser in the same run under Wine (end-to-end scenario
# 16-connect-chooser); prints the five times of each and their medians.
#   scripts/connect_bench.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
QL_E2E_BUILD="${QL_E2E_BUILD:-build/win32}" scripts/e2e.sh 16-connect-chooser
grep '^bench:' build/e2e-logs/16-connect-chooser.log
