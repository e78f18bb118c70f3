#!/usr/bin/env python3
"""Reads an .xls file with xlrd (an independent reader) and prints what the tests check as JSON:
per sheet its name, size, column widths, selected cell and every cell with its text, font size
and weight, horizontal alignment, indent and border lines.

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
BOF = 0x0809
EOF = 0x000A


def selections(data):
    """The active cell of each sheet, read from the records (xlrd does not keep it)."""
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
            current = [] if kind == 0x0010 else None
        elif rc == SELECTION and current is not None:
            _, row, col = struct.unpack_from("<BHH", body, 0)
            current.append([row, col])
        elif rc == EOF:
            if current is not None:
                found.append(current[0] if current else None)
            current = None
            depth -= 1
            if depth == 0 and found:
                break
    return found


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        data = f.read()
    book = xlrd.open_workbook(file_contents=data, formatting_info=True)
    selected = selections(data)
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
                "selected": selected[index] if index < len(selected) else None,
                "cells": cells,
            }
        )
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
