#!/usr/bin/env python3
"""Reads the list files of ql_export_sample back with programs no one here wrote and compares
every cell with the list they were written from (cells.json, large.json).

usage: check.py FOLDER LIBREOFFICE_OUTPUT_FOLDER
  FOLDER holds the files and the cells; the LibreOffice folder its conversions (list-xls.csv,
  list-xlsx.csv, large-xls.csv, list-rtf.html, list-doc.html)."""
import csv
import json
import os
import sys
from html.parser import HTMLParser

import openpyxl
import xlrd


class TableCells(HTMLParser):
    """The text of every cell of every table row; <br> in a cell counts as nothing."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def html_cells(path):
    parser = TableCells()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    return parser.rows


def padded(rows):
    return [[("" if v is None else str(v)) for v in list(row) + [""] * (5 - len(row))][:5] for row in rows]


def xls_cells(path):
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    return padded([sheet.row_values(r) for r in range(sheet.nrows)])


def xlsx_cells(path):
    sheet = openpyxl.load_workbook(path).active
    return padded(sheet.iter_rows(min_col=1, max_col=5, values_only=True))


def csv_cells(path):
    with open(path, encoding="utf-8", newline="") as f:
        return padded(csv.reader(f))


def collapsed(rows):
    """Runs of white space as one blank, as HTML shows them (LibreOffice breaks long lines)."""
    return [[" ".join(c.split()) for c in row] for row in rows]


def writer_html_cells(path):
    # LibreOffice writes cell text inside paragraphs and fonts; the text is what counts.
    return collapsed(padded(html_cells(path)))


failures = 0


def check(what, got, expected):
    global failures
    if got == expected:
        print(f"ok    {what}: {len(expected)} rows")
        return
    failures += 1
    print(f"FAIL  {what}: {len(got)} rows read, {len(expected)} expected")
    for r, (g, e) in enumerate(zip(got, expected)):
        if g != e:
            print(f"      first difference in row {r + 1}:\n      read     {g!r}\n      expected {e!r}")
            break


def main():
    folder, converted = sys.argv[1], sys.argv[2]
    with open(os.path.join(folder, "cells.json"), encoding="utf-8") as f:
        expected = json.load(f)
    captions = [["Web Site", "Description", "User Name", "Password", "Group"]]
    check("html.parser reads list.htm", html_cells(os.path.join(folder, "list.htm")),
          captions + expected)
    check("xlrd reads list-xls.xls", xls_cells(os.path.join(folder, "list-xls.xls")), expected)
    check("openpyxl reads list-xlsx.xlsx", xlsx_cells(os.path.join(folder, "list-xlsx.xlsx")), expected)
    check("LibreOffice Calc reads list-xls.xls", csv_cells(os.path.join(converted, "list-xls.csv")), expected)
    check("LibreOffice Calc reads list-xlsx.xlsx", csv_cells(os.path.join(converted, "list-xlsx.csv")), expected)
    check("LibreOffice Writer reads list-rtf.rtf", writer_html_cells(os.path.join(converted, "list-rtf.html")),
          collapsed(expected))
    check("LibreOffice Writer reads list-doc.doc", writer_html_cells(os.path.join(converted, "list-doc.html")),
          collapsed(expected))
    large = os.path.join(folder, "large.json")
    if os.path.exists(large):
        with open(large, encoding="utf-8") as f:
            expected = json.load(f)
        check("xlrd reads large-xls.xls", xls_cells(os.path.join(folder, "large-xls.xls")), expected)
        check("openpyxl reads large-xlsx.xlsx", xlsx_cells(os.path.join(folder, "large-xlsx.xlsx")), expected)
        check("LibreOffice Calc reads large-xls.xls", csv_cells(os.path.join(converted, "large-xls.csv")), expected)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
