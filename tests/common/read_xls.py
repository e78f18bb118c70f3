#!/usr/bin/env python3
"""Reads an .xls file with xlrd (an independent reader) and prints what the tests check as JSON:
per sheet its name, size, column widths, selected cell, print settings (orientation, fit to
pages, rows repeated on every page) and every cell with its text, font size and weight,
horizontal alignment, indent and border lines.

usage: read_xls.py FILE
"""
import json
import struct
import sys

try:
    import xlrd
    import xlrd.compdoc
except ImportError:
    # Debian installs python3-xlrd for its own python3; another python3 may come first on PATH.
    sys.path.append("/usr/lib/python3/dist-packages")
    import xlrd
    import xlrd.compdoc

SELECTION = 0x001D
WSBOOL = 0x0081
SETUP = 0x00A1
BOF = 0x0809
EOF = 0x000A


def sheet_records(data):
    """What xlrd does not keep, read from each worksheet's records: the active cell, the fit
    flag of WSBOOL and the SETUP record."""
    doc = xlrd.compdoc.CompDoc(data, logfile=open("/dev/null", "w"))
    stream = doc.get_named_stream("Workbook")
    found = []
    pos = 0
    depth = 0
    current = None
    while pos + 4 <= len(stream):
        rc, size = struct.unpack_from("<HH", stream, pos)
        body = stream[pos + 4 : pos + 4 + size]
        pos += 4 + size
        if rc == BOF:
            depth += 1
            kind = struct.unpack_from("<H", body, 2)[0]
            current = {"selected": None, "print": {}} if kind == 0x0010 else None
        elif current is None:
            pass
        elif rc == SELECTION and current["selected"] is None:
            _, row, col = struct.unpack_from("<BHH", body, 0)
            current["selected"] = [row, col]
        elif rc == WSBOOL:
            current["print"]["fitToPage"] = bool(struct.unpack_from("<H", body)[0] & 0x0100)
        elif rc == SETUP and len(body) == 34:
            paper, scale, _, fit_width, fit_height, flags = struct.unpack_from("<6H", body)
            header, footer = struct.unpack_from("<dd", body, 16)
            not_set = bool(flags & 0x0004) or bool(flags & 0x0040)
            current["print"].update(
                {
                    "paper": paper,
                    "scale": scale,
                    "fitWidth": fit_width,
                    "fitHeight": fit_height,
                    "landscape": not (flags & 0x0002) and not not_set,
                    "margins": [header, footer],
                }
            )
        elif rc == EOF:
            if current is not None:
                found.append(current)
            current = None
            depth -= 1
            if depth == 0 and found:
                break
    return found


def print_titles(book, index):
    """The rows of the sheet's built-in Print_Titles name, as xlrd evaluates its formula."""
    for name in book.name_obj_list:
        if not name.builtin or name.name != "Print_Titles" or name.scope != index:
            continue
        _, row_lo, row_hi, col_lo, col_hi = name.area2d(clipped=False)
        return {"rows": [row_lo, row_hi - 1], "columns": [col_lo, col_hi - 1]}
    return None


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    book = xlrd.open_workbook(file_contents=data, formatting_info=True)
    records = sheet_records(data)
    sheets = []
    for index, sheet in enumerate(book.sheets()):
        cells = []
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue  # no record for this cell
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                b = xf.border
                cells.append(
                    {
                        "row": r,
                        "col": c,
                        "type": cell.ctype,
                        "text": cell.value if cell.ctype == xlrd.XL_CELL_TEXT else "",
                        "points": font.height / 20.0,
                        "bold": font.weight >= 700,
                        "halign": xf.alignment.hor_align,
                        "indent": xf.alignment.indent_level,
                        "borders": {
                            "left": b.left_line_style,
                            "right": b.right_line_style,
                            "top": b.top_line_style,
                            "bottom": b.bottom_line_style,
                        },
                    }
                )
        widths = {str(c): info.width for c, info in sheet.colinfo_map.items()}
        sheets.append(
            {
                "name": sheet.name,
                "nrows": sheet.nrows,
                "ncols": sheet.ncols,
                "widths": widths,
                "selected": records[index]["selected"] if index < len(records) else None,
                "print": records[index]["print"] if index < len(records) else {},
                "printTitles": print_titles(book, index),
                "cells": cells,
            }
        )
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
