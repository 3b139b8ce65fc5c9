#!/usr/bin/env bash
# Writes the list files with ql_export_sample and reads them back with programs no one here wrote:
# Python's html.parser, xlrd and openpyxl, and LibreOffice headless (Calc converts the workbooks to
# CSV, Writer the documents to HTML). Every cell must come back, non-ASCII text included.
# usage: check.sh PATH_TO_ql_export_sample
# Needs Debian's libreoffice-calc, libreoffice-writer, python3-xlrd and python3-openpyxl; exits
# with 77 (skipped) when they are missing.
set -euo pipefail
sample="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3
if ! command -v soffice >/dev/null || ! "$python" -c 'import xlrd, openpyxl' 2>/dev/null; then
  echo "export_check: LibreOffice, python3-xlrd or python3-openpyxl is missing"
  # The test command installs them and wants the check; a build without them may skip it.
  [ "${QL_REQUIRE_EXPORT_CHECK:-}" = 1 ] && exit 1
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files" "$work/converted"
"$sample" "$work/files" --large
# A LibreOffice profile of this run's own, so that parallel runs do not meet.
convert() {
  local to="$1"
  shift
  if ! LANG=C.UTF-8 soffice --headless --norestore "-env:UserInstallation=file://$work/profile" \
    --convert-to "$to" --outdir "$work/converted" "$@" >"$work/soffice.log" 2>&1; then
    cat "$work/soffice.log"
    exit 1
  fi
}
# CSV as UTF-8 (76), comma-separated (44), quoted with '"' (34).
convert 'csv:Text - txt - csv (StarCalc):44,34,76' \
  "$work/files/list-xls.xls" "$work/files/list-xlsx.xlsx" "$work/files/large-xls.xls"
convert 'html:HTML (StarWriter)' "$work/files/list-rtf.rtf" "$work/files/list-doc.doc"
"$python" "$here/check.py" "$work/files" "$work/converted"
