#!/usr/bin/env bash
# Starts CUPS with a PDF queue "PDF" as the default printer, for the print tests under Wine. Each
# print document becomes a PDF in the home folder of the job's user (root: /root/PDF). Idempotent.
set -euo pipefail
if ! lpstat -r >/dev/null 2>&1; then
  cupsd
  for _ in $(seq 50); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
fi
if ! lpstat -p PDF >/dev/null 2>&1; then
  lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null
fi
lpadmin -d PDF
lpstat -p PDF >/dev/null
