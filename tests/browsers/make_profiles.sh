#!/usr/bin/env bash
# Writes what the real browsers keep into OUTDIR, for tests that import from them:
#   OUTDIR/chromium/Bookmarks and "Local State"    Chromium's, bookmarks made through chrome.bookmarks
#   OUTDIR/firefox/places.sqlite                   Firefox's after a clean quit
#   OUTDIR/firefox-running/places.sqlite(-wal)     the same copied while Firefox ran
# The bookmarks are those of extension/fixture.json, each link's group its innermost folder.
#   tests/browsers/make_profiles.sh OUTDIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
exec python3 "$(dirname "${BASH_SOURCE[0]}")/peers.py" "$1" --only chromium --only firefox
