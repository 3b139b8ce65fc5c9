#!/usr/bin/env python3
"""Packs the Firefox add-on: pack_xpi.py OUT.xpi DIR FILE...

A zip of DIR's FILEs in the order given, the same bytes from the same files wherever and whenever it is
made: every entry stored (not deflated, so no compressor's version shows), dated 1980-01-01, with mode
0644 and no extra fields (no owner, access or change time). Written beside OUT, then put in its place.
"""
import os
import sys
import zipfile


def pack(out, folder, names):
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_STORED) as xpi:
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.create_system = 3  # Unix, so that the mode below is what unzip and Firefox read
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_STORED
            xpi.writestr(entry, data)
    os.replace(partial, out)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    pack(sys.argv[1], sys.argv[2], sys.argv[3:])
