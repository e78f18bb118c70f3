"""The drive's register map, SysFiles/Com_Param_Table.xml, built from regmap/table.txt.

API for the other generators:

    rows()       -> list of dicts, one per row in table (ID) order, with the keys
                    "ID" (int), "Addr" (int), "IsBit" (0/1), "BitMask" (str, "" for registers),
                    "Flags" (10 chars), "Name", "Name2", "Scale" (float, or None when empty),
                    "Desc". Section rows have Addr 0 and Name/Name2 "No".
    names()      -> Name2 of every address row (registers, then bits), in table order.
    find(name2)  -> the first row with that Name2 (a dict as above), or None.
    check()      -> list of problems (empty for a sound table)
    generate()   -> {"Com_Param_Table.xml": bytes}; raises TableError listing the problems

The source format is described at the top of regmap/table.txt. check() compares the table with
every count and fixed row the delivered table must have, so generate() fails loudly when an
edit of the source breaks one. rows(), names() and find() work on the source as it stands.
"""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
TABLE = HERE / "regmap" / "table.txt"

FILE_NAME = "Com_Param_Table.xml"
AUTOINCVALUE = 1196
SECTION_PREFIXES = ("#####", "+++++", "----------", "..........", "==========", "$$$$$$$")
BIT_TABLE_TITLE = "$$$$$$$ ТАБЛИЦА БИТОВЫХ ФЛАГОВ $$$$$$$"
FINE = 1.0 / 65536

# Flags positions 1-8, bit row or not, number of rows.
FLAG_CLASSES = [
    ("00101011", 0, 247), ("00100010", 0, 90), ("00001000", 0, 69), ("00100011", 0, 45),
    ("01001000", 0, 32), ("00000000", 0, 30), ("00101000", 0, 29), ("00100000", 0, 29),
    ("01101010", 0, 18), ("00101010", 0, 14), ("11110000", 0, 14), ("10101000", 0, 14),
    ("10001000", 0, 12), ("00101001", 0, 12), ("11010000", 0, 11), ("00000010", 0, 8),
    ("11110010", 0, 8), ("10101010", 0, 8), ("11110011", 0, 8), ("10101011", 0, 8),
    ("00110011", 0, 8), ("00100001", 0, 8), ("00110000", 0, 4), ("00001001", 0, 4),
    ("00001011", 0, 4), ("01100000", 0, 2), ("10010000", 0, 1), ("01101000", 0, 1),
    ("00001011", 1, 44), ("00001010", 1, 38), ("00000000", 1, 22), ("00001000", 1, 14),
    ("00000010", 1, 2),
]

# Rows whose every field but Desc is fixed: ID, Addr, IsBit, BitMask, Flags, Name, Name2, Scale.
FIXED_ROWS = [
    (1, 0, 0, "", "0000000000", "No", "No", None),
    (2, 8448, 0, "", "1101000000", "Current_Speed_Control+2", "Zadanie", 1.0),
    (3, 8449, 0, "", "1000100000", "Current_Speed_Control", "Zadanie_fr", FINE),
    (8, 8454, 0, "", "0000100000", "Is_phase", "Iss", 0.01),
    (9, 8455, 0, "", "0100100000", "M_el_Ind", "Torque", 0.01),
    (38, 8473, 0, "", "1001000000", "RunningHours_Val+2", "WorkTime", 65536.0),
    (39, 8474, 0, "", "1000100000", "RunningHours_Val", "WorkTime_fr", 1.0),
    (135, 8960, 0, "", "0010001000", "Parametr_Set_Number", "CurrParamSet", 0.0),
    (136, 8961, 0, "", "0010001000", "Mod_Freq_Ind", "Fpwm", 500.0),
    (240, 9218, 0, "", "0110000000", "Analog_Shift_A", "AOUT_ZSDAC1", 0.1),
    (543, 10101, 0, "", "0010001101", "Pole_Number+1", "Zp2", 0.0),
    (597, 10498, 0, "", "0010101110", "TechReg_PropKoef_3", "TR_Kp3", 0.01),
    (806, 12664, 0, "", "0011001111", "J_Ind+14", "J4", 6.5536),
    (807, 12665, 0, "", "0010101111", "J_Ind+12", "J4_fr", 0.0001),
    (880, 16640, 1, "00010000", "0000100000", "ErrReset_Intern_Signal", "Reset", None),
    (1030, 18320, 1, "00000010", "0000101101", "Speed_Sens_Flags", "Enc_Direction2", None),
]
FIXED_DESCS = {
    1: "##### Параметры меню МОНИТОР #####",
    2: "Текущее значение задания. Целая часть",
    3: "Текущее значение задания.Дробная часть",
    135: "Номер активного набора параметров",
}
EXPECTED = {"rows": 1108, "registers": 738, "bits": 120, "sections": 250, "last_id": 1195}
REPEATED_NAMES = {"No", "TO_IND_State", "MR_S_Comp_Registr", "S_Comp_Registr"}
REGISTER_SPAN = (8448, 13346)
BIT_SPAN = (16640, 21506)


class TableError(Exception):
    pass


def _number(text):
    return int(text, 0)


def _substitute(line, n):
    """Set template: {n} set number, {+k} / {+k,d} array offset, {bK} bit mask of bit n-1+K."""

    def offset(m):
        value = (n - 1) * int(m.group(1)) + int(m.group(2) or 0)
        return f"+{value}" if value else ""

    def mask(m):
        bit = n - 1 + int(m.group(1))
        return "".join("1" if 7 - i == bit else "0" for i in range(8))

    line = line.replace("{n}", str(n))
    line = re.sub(r"\{\+(\d+)(?:,(\d+))?\}", offset, line)
    return re.sub(r"\{b(\d)\}", mask, line)


def _selected(selector, n):
    for part in selector.split(","):
        lo, _, hi = part.partition("-")
        if int(lo) <= n <= int(hi or lo):
            return True
    return False


def _parse(text):
    """Turns the source lines into row dicts (without IDs) and gap markers, in table order."""
    items = []
    state = {"kind": None, "addr": None}
    lines = [(i + 1, raw.strip()) for i, raw in enumerate(text.splitlines())]

    def emit(lineno, line, set_no=None, base=None):
        if line.startswith("@at "):
            target = line[4:].strip()
            addr = base + _number(target) if target.startswith("+") else _number(target)
            if state["addr"] is not None and addr < state["addr"]:
                raise TableError(f"line {lineno}: address {addr} goes backwards")
            state["addr"] = addr
            return
        if line.startswith("@registers ") or line.startswith("@bits "):
            word, _, addr = line.partition(" ")
            state["kind"] = word[1:]
            state["addr"] = _number(addr)
            return
        if line.startswith("~"):
            items.append(("gap", int(line[1:])))
            return
        if line.startswith(SECTION_PREFIXES):
            items.append(("row", {"Addr": 0, "IsBit": 0, "BitMask": "", "Flags": "0" * 10,
                                  "Name": "No", "Name2": "No", "Scale": None, "Desc": line,
                                  "line": lineno}))
            return
        fields = [f.strip() for f in line.split("|")]
        if len(fields) != 5:
            raise TableError(f"line {lineno}: expected 5 fields, got {len(fields)}: {line}")
        set_bits = format(set_no - 1, "02b") if set_no else "00"
        if state["kind"] == "registers":
            name2, name, flags, scale, desc = fields
            row = {"IsBit": 0, "BitMask": "", "Scale": float(scale) if scale else None}
        elif state["kind"] == "bits":
            name2, name, mask, flags, desc = fields
            row = {"IsBit": 1, "BitMask": mask, "Scale": None}
        else:
            raise TableError(f"line {lineno}: row before @registers or @bits")
        if not re.fullmatch(r"[01]{8}", flags):
            raise TableError(f"line {lineno}: Flags must be eight 0/1 characters: {flags}")
        row.update({"Addr": state["addr"], "Flags": flags + set_bits, "Name": name,
                    "Name2": name2, "Desc": desc, "line": lineno})
        state["addr"] += 1
        items.append(("row", row))

    i = 0
    while i < len(lines):
        lineno, line = lines[i]
        i += 1
        if not line or line.startswith(";"):
            continue
        if line.startswith("@sets "):
            bases = [_number(b) for b in line.split()[1:]]
            body = []
            while lines[i][1] != "@end":
                body.append(lines[i])
                i += 1
            i += 1
            for n, base in enumerate(bases, start=1):
                state["addr"] = base
                for blineno, bline in body:
                    if not bline or bline.startswith(";"):
                        continue
                    m = re.match(r"\[([\d,-]+)\]\s*(.*)", bline)
                    if m:
                        if not _selected(m.group(1), n):
                            continue
                        bline = m.group(2)
                    emit(blineno, _substitute(bline, n), n, base)
            continue
        emit(lineno, line)
    return items


def _assign_ids(items):
    rows, next_id = [], 1
    for kind, value in items:
        if kind == "gap":
            next_id += value
            continue
        value["ID"] = next_id
        next_id += 1
        rows.append(value)
    return rows


def _is_section(row):
    return row["Name2"] == "No"


def _check(rows):
    problems = []
    sections = [r for r in rows if _is_section(r)]
    registers = [r for r in rows if not _is_section(r) and not r["IsBit"]]
    bits = [r for r in rows if r["IsBit"]]
    counts = {"rows": len(rows), "registers": len(registers), "bits": len(bits),
              "sections": len(sections), "last_id": rows[-1]["ID"]}
    for key, want in EXPECTED.items():
        if counts[key] != want:
            problems.append(f"{key}: {counts[key]}, want {want}")
    if rows[-1]["ID"] + 1 != AUTOINCVALUE:
        problems.append("AUTOINCVALUE does not follow the last ID")

    # The register half, then the bit table title, then the bit half.
    titles = [i for i, r in enumerate(rows) if r["Desc"] == BIT_TABLE_TITLE]
    if len(titles) != 1:
        problems.append("the bit table title must occur once")
    else:
        t = titles[0]
        if any(r["IsBit"] for r in rows[:t]) or any(
                not r["IsBit"] and not _is_section(r) for r in rows[t:]):
            problems.append("register rows and bit rows must sit on either side of the title")

    for klass in FLAG_CLASSES:
        have = sum(1 for r in rows if not _is_section(r)
                   and (r["Flags"][:8], r["IsBit"]) == klass[:2])
        if have != klass[2]:
            problems.append(f"class {klass[0]} bit={klass[1]}: {have} rows, want {klass[2]}")
    known = {k[:2] for k in FLAG_CLASSES}
    for r in rows:
        if not _is_section(r) and (r["Flags"][:8], r["IsBit"]) not in known:
            problems.append(f"{r['Name2']}: Flags {r['Flags']} fits no class")

    seen_addr = {}
    for r in rows:
        where = f"ID {r['ID']} {r['Name2']}"
        if not r["Desc"].strip() or len(r["Desc"]) > 100:
            problems.append(f"{where}: Desc empty or longer than 100")
        if len(r["Name"]) > 50 or len(r["Name2"]) > 50:
            problems.append(f"{where}: name longer than 50")
        if _is_section(r):
            if not r["Desc"].startswith(SECTION_PREFIXES):
                problems.append(f"{where}: section title without a level prefix")
            continue
        if r["Name2"].startswith(("CC_", "СC_", "CС_")):
            problems.append(f"{where}: СС_ names are written with Cyrillic letters")
        lo, hi = BIT_SPAN if r["IsBit"] else REGISTER_SPAN
        if not lo <= r["Addr"] <= hi:
            problems.append(f"{where}: address {r['Addr']} outside {lo}..{hi}")
        key = (r["IsBit"], r["Addr"])
        if key in seen_addr:
            problems.append(f"{where}: address {r['Addr']} already used by {seen_addr[key]}")
        seen_addr[key] = r["Name2"]
        if r["IsBit"]:
            if r["Scale"] is not None or not re.fullmatch(r"0*10*", r["BitMask"]) \
                    or len(r["BitMask"]) != 8:
                problems.append(f"{where}: bit rows take a one-bit mask and no Scale")
        elif r["BitMask"]:
            problems.append(f"{where}: register rows take no BitMask")

    names = {}
    for r in rows:
        names.setdefault(r["Name2"], []).append(r)
    for name, found in names.items():
        if len(found) > 1 and name not in REPEATED_NAMES:
            problems.append(f"{name} occurs {len(found)} times")

    # Pairs: the high word is followed at once by its low word at the next address.
    for i, r in enumerate(rows):
        if _is_section(r) or r["IsBit"]:
            continue
        if r["Flags"][3] == "1":
            low = rows[i + 1]
            if low["Name2"] != r["Name2"] + "_fr" or low["Addr"] != r["Addr"] + 1:
                problems.append(f"{r['Name2']}: not followed by its low word")
            elif r["Name2"] == "TechParam":
                if r["Scale"] != 0.001 or low["Scale"] != 0.001:
                    problems.append("TechParam/TechParam_fr both scale 0.001")
            elif low["Scale"] is None or r["Scale"] != 65536 * low["Scale"]:
                problems.append(f"{r['Name2']}: high scale must be 65536 x low scale")
        if r["Name2"].endswith("_fr"):
            high = rows[i - 1]
            if high["Name2"] + "_fr" != r["Name2"] or high["Flags"][3] != "1":
                problems.append(f"{r['Name2']}: not preceded by its high word")

    by_id = {r["ID"]: r for r in rows}
    for fixed in FIXED_ROWS:
        r = by_id.get(fixed[0])
        got = None if r is None else (r["ID"], r["Addr"], r["IsBit"], r["BitMask"], r["Flags"],
                                      r["Name"], r["Name2"], r["Scale"])
        if got != fixed:
            problems.append(f"fixed row {fixed[0]}: {got}, want {fixed}")
    for rid, desc in FIXED_DESCS.items():
        if rid in by_id and by_id[rid]["Desc"] != desc:
            problems.append(f"ID {rid}: Desc {by_id[rid]['Desc']!r}, want {desc!r}")

    # Monitoring walks the rows from Zadanie to Fs one by one, so no section row may sit there.
    start = next((i for i, r in enumerate(rows) if r["Name2"] == "Zadanie"), None)
    end = next((i for i, r in enumerate(rows) if r["Name2"] == "Fs"), None)
    if start is None or end is None or any(_is_section(r) for r in rows[start:end + 1]):
        problems.append("the monitor block from Zadanie to Fs must hold no section rows")
    for name, scale in [(f"Nrmax{n}", 0.03125) for n in range(1, 5)] + \
            [(f"Zp{n}", 0.0) for n in range(1, 5)] + [("CurrParamSet", 0.0)]:
        if name not in names or names[name][0]["Scale"] != scale:
            problems.append(f"{name}: Scale must be {scale}")
    return problems


_cache = None


def _build():
    global _cache
    if _cache is None:
        rows = _assign_ids(_parse(TABLE.read_text(encoding="utf-8")))
        _cache = [{k: v for k, v in r.items() if k != "line"} for r in rows]
    return _cache


def check():
    """Every problem of the table as built; empty when it is the delivered table."""
    return _check(_build())


def rows():
    return [dict(r) for r in _build()]


def names():
    return [r["Name2"] for r in _build() if r["Name2"] != "No"]


def find(name2):
    for r in _build():
        if r["Name2"] == name2:
            return dict(r)
    return None


def _attr(value):
    return (value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def _scale_text(scale):
    # repr() gives the shortest C-locale text that reads back to the same double.
    return repr(float(scale))


FIELDS = [
    ("ID", 'fieldtype="i4" readonly="true" SUBTYPE="Autoinc"'),
    ("Addr", 'fieldtype="string" WIDTH="6"'),
    ("IsBit", 'fieldtype="i2"'),
    ("BitMask", 'fieldtype="string" WIDTH="8"'),
    ("Flags", 'fieldtype="string" WIDTH="10"'),
    ("Name", 'fieldtype="string" WIDTH="50"'),
    ("Name2", 'fieldtype="string" WIDTH="50"'),
    ("Scale", 'fieldtype="r8"'),
    ("Desc", 'fieldtype="string" WIDTH="100"'),
]


def to_xml(table_rows):
    out = ['<?xml version="1.0" standalone="yes"?>', '<DATAPACKET Version="2.0">',
           "<METADATA>", "<FIELDS>"]
    out += [f'<FIELD attrname="{name}" {attrs}/>' for name, attrs in FIELDS]
    out += ["</FIELDS>",
            f'<PARAMS DEFAULT_ORDER="1" PRIMARY_KEY="1" AUTOINCVALUE="{AUTOINCVALUE}"/>',
            "</METADATA>", "<ROWDATA>"]
    for r in table_rows:
        values = [("ID", str(r["ID"])), ("Addr", str(r["Addr"])), ("IsBit", str(r["IsBit"])),
                  ("BitMask", r["BitMask"]), ("Flags", r["Flags"]), ("Name", r["Name"]),
                  ("Name2", r["Name2"]),
                  ("Scale", "" if r["Scale"] is None else _scale_text(r["Scale"])),
                  ("Desc", r["Desc"])]
        attrs = " ".join(f'{k}="{_attr(v)}"' for k, v in values if v != "")
        out.append(f'<ROW RowState="4" {attrs}/>')
    out += ["</ROWDATA>", "</DATAPACKET>", ""]
    return "\n".join(out).encode("utf-8")


def generate():
    problems = check()
    if problems:
        raise TableError("register map source is inconsistent:\n  " + "\n  ".join(problems))
    return {FILE_NAME: to_xml(_build())}


if __name__ == "__main__":
    import sys

    table = _build()
    for problem in check():
        print(problem)
    print(f"{len(table)} rows, last ID {table[-1]['ID']}")
