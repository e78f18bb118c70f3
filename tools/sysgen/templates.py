"""The delivered system files beyond the register map, built from the tables in templates/.

    def_SIO.stp, def_VIC.stp, def_VSC.stp, def_VIO.stp   schema templates
    NodesMaxList.xml                                      power-size limits and defaults
    Chart_*.flc                                           diagram charts (SVG)
    cyclogram.cgm                                         example reference profile
    TORVANE.HLP                                           help (HTML, one anchor per context)

generate() -> {file name: bytes}. Every table is checked while it is read: a broken row, a
value outside its limits, a placement that names a later row or a name the register map does
not know stops the generator with a message naming the table and the line.
"""
import decimal
import importlib.util
import math
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
SRC = HERE / "templates"

TYPE_NAMES = {1: "SIO", 2: "VIC", 3: "VSC", 4: "VIO"}
TYPE_CODES = {name: code for code, name in TYPE_NAMES.items()}
# Rated currents of the power sizes, per schema type code 1..6, in list order.
SIZES = {
    1: [10, 16, 25, 32, 50, 63, 100, 125, 160],
    2: [10, 16, 25, 32, 50, 63, 100, 125, 160],
    3: [5, 10, 16, 25, 32, 50, 63, 100],
    4: [10, 16, 25, 32, 50, 63, 100, 125, 160],
    5: [5, 10, 16, 25, 32, 50],
    6: [22, 32, 63, 100],
}
SETS = (1, 2, 3, 4)
PARAM_COLUMNS = ["name", "types", "group", "T", "caption", "unit", "def", "min", "max", "dec",
                 "step", "items", "acc", "flags", "descr"]
GROUP_COLUMNS = ["name", "types", "parent", "caption"]
TYPE_COLUMNS = ["code", "name", "power", "firmware", "date", "description"]
NODES_COLUMNS = ["name", "types", "what", "values"]
SQRT_2_3 = 0.8164965809277260327


class SourceError(Exception):
    pass


# ------------------------------------------------------------------------------ table reading

def _split(line):
    cells = []
    for cell in line.split("|"):
        cell = cell.strip()
        if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"':
            cell = cell[1:-1]  # quoted: keeps its blanks
        cells.append(cell)
    return cells


def _lines(path):
    """(line number, text) of the meaningful lines, with @for .. @end repeats expanded."""
    out = []
    loop = None
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.rstrip()
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        match = re.match(r"@for (\w+) in (.+)$", line)
        if match:
            if loop is not None:
                raise SourceError(f"{path.name}:{number}: nested @for")
            loop = (match.group(1), match.group(2).split(), [])
            continue
        if line.strip() == "@end":
            if loop is None:
                raise SourceError(f"{path.name}:{number}: @end without @for")
            var, words, body = loop
            for word in words:
                for body_number, text in body:
                    out.append((body_number, text.replace("{" + var + "}", word)))
            loop = None
            continue
        (loop[2] if loop is not None else out).append((number, line))
    if loop is not None:
        raise SourceError(f"{path.name}: @for without @end")
    return out


def read_table(file_name, columns):
    path = SRC / file_name
    rows = []
    for number, line in _lines(path):
        cells = _split(line)
        if len(cells) != len(columns):
            raise SourceError(f"{file_name}:{number}: {len(cells)} cells, expected {len(columns)}")
        row = dict(zip(columns, cells))
        row["where"] = f"{file_name}:{number}"
        rows.append(row)
    return rows


def read_items():
    lists = {}
    current = None
    for number, line in enumerate((SRC / "items.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("# ") or line == "#":
            continue
        match = re.match(r"\[(\w+)\]$", line.strip())
        if match:
            current = match.group(1)
            if current in lists:
                raise SourceError(f"items.txt:{number}: list {current} twice")
            lists[current] = []
        elif current is None:
            raise SourceError(f"items.txt:{number}: item outside a list")
        else:
            lists[current].append(line.strip())
    return lists


def _types(text, where):
    if text == "*":
        return set(TYPE_NAMES)
    codes = set()
    for name in text.split(","):
        name = name.strip()
        if name not in TYPE_CODES:
            raise SourceError(f"{where}: unknown schema type {name!r}")
        codes.add(TYPE_CODES[name])
    return codes


def _number(text, where, what):
    try:
        return float(text)
    except ValueError:
        raise SourceError(f"{where}: {what} {text!r} is not a number") from None


def format_number(value):
    """Point-decimal text of a number to 15 significant digits, no exponent, no trailing zeros.

    Fifteen digits keep an exact speed such as 50 pi rad/s exact enough to show as 1500 об/мин.
    """
    text = f"{value:.15g}"
    if "e" in text:
        text = format(decimal.Decimal(text), "f")
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


# ------------------------------------------------------------------------------ the model

class Element:
    """One child of the schema body."""

    def __init__(self, name, attrs=None, text=""):
        self.name = name
        self.attrs = attrs or []  # list of (attribute, value), in writing order
        self.text = text

    def attr(self, key):
        for k, v in self.attrs:
            if k == key:
                return v
        return None

    def set_attr(self, key, value):
        for i, (k, _) in enumerate(self.attrs):
            if k == key:
                self.attrs[i] = (key, value)
                return
        self.attrs.append((key, value))


def _resolve_items(text, lists, where):
    if not text:
        return []
    if text.startswith("@"):
        if text[1:] not in lists:
            raise SourceError(f"{where}: no item list {text}")
        return list(lists[text[1:]])
    return text.split(";")


def make_param(row, name, group, lists, extra=None):
    """The element of one parameter row; values are checked against the row's own rules."""
    where = row["where"]
    kind = row["T"]
    if kind not in {"0", "1", "2", "3", "4", "5"}:
        raise SourceError(f"{where}: value type {kind!r}")
    flags = set(row["flags"].split())
    unknown = flags - {"RO", "local", "hidden"}
    if unknown:
        raise SourceError(f"{where}: unknown flags {sorted(unknown)}")
    default = extra.get("def", row["def"]) if extra else row["def"]
    attrs = []
    if "hidden" not in flags:
        attrs.append(("Type", kind))
        attrs.append(("access", row["acc"] or "0"))
        attrs.append(("Name", row["caption"]))
        if row["unit"]:
            attrs.append(("Unit", row["unit"]))
    items = _resolve_items(row["items"], lists, where)
    if kind == "3":
        if row["dec"] == "":
            raise SourceError(f"{where}: a number needs its decimal places")
        value = _number(default, where, "default")
        low = _number(row["min"], where, "min") if row["min"] else None
        high = _number(row["max"], where, "max") if row["max"] else None
        if (low is None) != (high is None):
            raise SourceError(f"{where}: give both limits or none")
        if low is not None and not low <= value <= high:
            raise SourceError(f"{where}: default {default} outside {row['min']}..{row['max']}")
        if row["step"]:
            step = _number(row["step"], where, "step")
            if abs(value / step - round(value / step)) > 1e-9:
                raise SourceError(f"{where}: default {default} is no multiple of {row['step']}")
        default = format_number(value)
        attrs.append(("Def", default))
        if low is not None:
            attrs.append(("Min", format_number(low)))
            attrs.append(("Max", format_number(high)))
        attrs.append(("DecPl", row["dec"]))
        if row["step"]:
            attrs.append(("Dimen", row["step"]))
    elif kind == "5":
        if not items:
            raise SourceError(f"{where}: an indexed choice needs items")
        index = int(default)
        if not 0 <= index < len(items):
            raise SourceError(f"{where}: index {default} outside the {len(items)} items")
        attrs.append(("Def", default))
        attrs.append(("Items", ";".join(items)))
    elif kind == "2":
        if default not in items:
            raise SourceError(f"{where}: {default!r} is not among the items")
        attrs.append(("Def", default))
        attrs.append(("Items", ";".join(items)))
    elif kind in {"1", "4"} and default:
        attrs.append(("Def", default))
    if "hidden" in flags:
        attrs = []
    if "RO" in flags:
        attrs.append(("RO", "1"))
    if group and "hidden" not in flags:
        attrs.append(("Parent", group))
    if row["descr"] and "hidden" not in flags:
        attrs.append(("Descr", row["descr"]))
    element = Element(name, attrs, default if kind != "0" else "")
    element.local = "local" in flags
    element.row = row
    return element


# ------------------------------------------------------------------------------ templates

def _rows_for(rows, code):
    chosen = {}
    out = []
    for row in rows:
        if code not in _types(row["types"], row["where"]):
            continue
        if row["name"] in chosen:
            raise SourceError(f"{row['where']}: {row['name']} already given for "
                              f"{TYPE_NAMES[code]} at {chosen[row['name']]}")
        chosen[row["name"]] = row["where"]
        out.append(row)
    return out


def _header(code, info):
    power = int(info["power"])
    rated = SIZES[code][power - 1]
    release = f"{TYPE_NAMES[code]}-{rated:03d}-{info['firmware']}"
    values = [
        ("Name", f"def_{TYPE_NAMES[code]}.stp"),
        ("SchemaType", str(code)),
        ("PowerSize", str(power)),
        ("Description", info["description"]),
        ("CreateDate", info["date"]),
        ("ModifyDate", info["date"]),
        ("SoftRelease", release),
    ]
    return [Element(name, [], text) for name, text in values], release


def _psif(values):
    """Permanent-magnet flux from the motor data, as the rule that keeps it derives it."""
    return values["Enom"] * SQRT_2_3 / values["Zp"] / values["Nrnom"]


def build_template(code, tables, nodes):
    lists = tables["items"]
    info = next(r for r in tables["types"] if int(r["code"]) == code)
    header, release = _header(code, info)
    elements = list(header)

    for row in _rows_for(tables["monitor"], code):
        extra = {"def": release} if row["def"] == "{release}" else None
        elements.append(make_param(row, row["name"], row["group"], lists, extra))
    elements.append(Element("Init"))

    set_groups = [g for g in _rows_for(tables["groups"], code) if "#" in g["name"]]
    for n in SETS:
        for g in set_groups:
            elements.append(_group(g, str(n)))
    for g in _rows_for(tables["groups"], code):
        if "#" not in g["name"]:
            elements.append(_group(g, None))

    for row in _rows_for(tables["common"], code):
        elements.append(make_param(row, row["name"], row["group"], lists))

    set_rows = _rows_for(tables["paramset"], code)
    defaults = {r["name"]: r["def"] for r in set_rows}
    for n in SETS:
        for row in set_rows:
            extra = None
            if row["def"] == "{psif}":
                motor = {k: float(defaults[k]) for k in ("Enom", "Zp", "Nrnom")}
                extra = {"def": format_number(round(_psif(motor), 4))}
            group = row["group"].replace("#", str(n))
            elements.append(make_param(row, row["name"] + str(n), group, lists, extra))

    # The template starts from the limits of its own power size, exactly as a new schema of
    # that size gets them.
    by_name = {e.name: e for e in elements}
    for base, maximum, default in nodes[code][int(info["power"]) - 1]:
        for n in SETS:
            e = by_name[base + str(n)]
            e.set_attr("Max", maximum)
            e.set_attr("Def", default)
            e.text = default
    return elements


def _group(row, n):
    name = row["name"].replace("#", n) if n else row["name"]
    attrs = [("Type", "0"), ("access", "0"),
             ("Name", row["caption"].replace("#", n) if n else row["caption"])]
    if row["parent"]:
        attrs.append(("Parent", row["parent"].replace("#", n) if n else row["parent"]))
    element = Element(name, attrs)
    element.local = True
    element.row = row
    return element


def check_template(code, elements, regmap_rows=None):
    """Layout and build rules every template must keep; returns the problems found."""
    problems = []
    names = [e.name for e in elements]
    seen = set()
    for e in elements:
        if e.name in seen:
            problems.append(f"{e.name} twice")
        for key in ("Parent", "Prev", "Next"):
            target = e.attr(key)
            if target is not None and target not in seen:
                problems.append(f"{e.name}: {key} {target} is no earlier row")
        seen.add(e.name)
        if e.attr("Type") == "3":
            value = float(e.text)
            low, high = e.attr("Min"), e.attr("Max")
            if low is not None and not float(low) <= value <= float(high):
                problems.append(f"{e.name}: {e.text} outside {low}..{high}")
    for marker in ("Monitor", "Ar", "HardRelease", "Init"):
        if marker not in names:
            problems.append(f"no {marker}")
    if not problems and not names.index("Monitor") < names.index("Ar") < names.index(
            "HardRelease") < names.index("Init"):
        problems.append("Monitor, Ar, HardRelease and Init out of order")
    if regmap_rows is not None:
        keys = {r["Name2"] for r in regmap_rows}
        for e in elements:
            local = getattr(e, "local", True)
            if hasattr(e, "row") and not local and e.name not in keys:
                problems.append(f"{e.name} is no register map key ({e.row['where']})")
    return [f"{TYPE_NAMES[code]}: {p}" for p in problems]


def representation_notes(code, elements, regmap_rows):
    """Values the drive cannot hold exactly with the register map's scale (warnings only)."""
    notes = []
    rows = {}
    for r in regmap_rows:
        rows.setdefault(r["Name2"], r)
    for e in elements:
        if e.attr("Type") != "3" or e.name not in rows or e.attr("RO"):
            continue
        row = rows[e.name]
        scale = row["Scale"]
        if not scale:
            continue
        pair = row["Flags"][3] == "1"
        signed = row["Flags"][1] == "1"
        if pair:
            nxt = regmap_rows[regmap_rows.index(row) + 1]
            scale = nxt["Scale"] or scale
        counts = (-2**31, 2**31 - 1) if pair else ((-32768, 32767) if signed else (0, 65535))
        for what in ("text", "Min", "Max"):
            text = e.text if what == "text" else e.attr(what)
            if text is None:
                continue
            v = float(text)
            if not counts[0] <= round(v / scale) <= counts[1]:
                if e.name.endswith("1") or e.name[-1] not in "234":
                    notes.append(f"{TYPE_NAMES[code]} {e.name}: {what} {text} beyond the register")
            elif abs(round(v / scale) * scale - v) > max(abs(v) * 0.02, 1e-9):
                if e.name.endswith("1") or e.name[-1] not in "234":
                    notes.append(f"{TYPE_NAMES[code]} {e.name}: {what} {text} with scale {scale:g}")
    return notes


def _escape(text, attribute=False):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    if attribute:
        text = text.replace('"', "&quot;").replace("\n", "&#10;")
    return text


def template_xml(elements):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<TorvaneSchema>", " <Schema>"]
    for e in elements:
        attrs = "".join(f' {k}="{_escape(v, True)}"' for k, v in e.attrs)
        if e.text:
            out.append(f"  <{e.name}{attrs}>{_escape(e.text)}</{e.name}>")
        else:
            out.append(f"  <{e.name}{attrs}/>")
    out += [" </Schema>", "</TorvaneSchema>", ""]
    return "\n".join(out).encode("utf-8")


# ------------------------------------------------------------------------------ NodesMaxList

def read_nodes(tables):
    """{type code: [[(base name, Max, Def), ...] per power size]} for codes 1..6."""
    nodes = {code: [[] for _ in SIZES[code]] for code in SIZES}
    pending = {}
    for row in tables["nodes"]:
        where = row["where"]
        values = row["values"].split()
        for code in _types(row["types"], where):
            if len(values) != len(SIZES[code]):
                raise SourceError(f"{where}: {len(values)} values, {TYPE_NAMES[code]} has "
                                  f"{len(SIZES[code])} power sizes")
            for v in values:
                _number(v, where, row["what"])
            pending.setdefault((code, row["name"]), {})[row["what"]] = (values, where)
    for (code, name), parts in pending.items():
        if set(parts) != {"Max", "Def"}:
            raise SourceError(f"{name} ({TYPE_NAMES[code]}): give one Max and one Def row")
        maxima, where = parts["Max"]
        defaults, _ = parts["Def"]
        for i, (m, d) in enumerate(zip(maxima, defaults)):
            if float(d) > float(m):
                raise SourceError(f"{where}: {name} size {i + 1}: Def {d} above Max {m}")
            nodes[code][i].append((name, format_number(float(m)), format_number(float(d))))
    return nodes


def nodes_xml(nodes):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<NodesMaxList>"]
    for code in sorted(SIZES):
        tag = {5: "VSO", 6: "VR"}.get(code) or TYPE_NAMES[code]
        out.append(f" <{tag}>")
        for rated, entries in zip(SIZES[code], nodes[code]):
            if not entries:
                out.append(f"  <Size_{rated}A/>")
                continue
            out.append(f"  <Size_{rated}A>")
            for name, maximum, default in entries:
                out.append(f'   <Node name="{name}" Max="{maximum}" Def="{default}"/>')
            out.append(f"  </Size_{rated}A>")
        out.append(f" </{tag}>")
    out += ["</NodesMaxList>", ""]
    return "\n".join(out).encode("utf-8")


def check_nodes(nodes, templates):
    problems = []
    for code, elements in templates.items():
        by_name = {e.name: e for e in elements}
        for size, entries in enumerate(nodes[code], 1):
            for name, maximum, default in entries:
                for n in SETS:
                    e = by_name.get(name + str(n))
                    if e is None or e.attr("Type") != "3":
                        problems.append(f"{TYPE_NAMES[code]} size {size}: {name}{n} is no "
                                        f"number of the template")
                        continue
                    low = e.attr("Min")
                    if low is not None and float(default) < float(low):
                        problems.append(f"{TYPE_NAMES[code]} size {size}: {name} Def {default} "
                                        f"below Min {low}")
    return problems


# ------------------------------------------------------------------------------ entry

def _load_helper(name):
    found = importlib.util.spec_from_file_location(f"sysgen_{name}", SRC / f"{name}.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def _regmap_rows():
    try:
        import regmap
    except ModuleNotFoundError:
        return None
    return regmap.rows()


def read_tables():
    return {
        "items": read_items(),
        "types": read_table("types.txt", TYPE_COLUMNS),
        "groups": read_table("groups.txt", GROUP_COLUMNS),
        "monitor": read_table("monitor.txt", PARAM_COLUMNS),
        "common": read_table("common.txt", PARAM_COLUMNS),
        "paramset": read_table("paramset.txt", PARAM_COLUMNS),
        "nodes": read_table("nodesmax.txt", NODES_COLUMNS),
    }


def build():
    """(templates {code: elements}, nodes, problems, notes)"""
    tables = read_tables()
    nodes = read_nodes(tables)
    templates = {code: build_template(code, tables, nodes) for code in TYPE_NAMES}
    regmap_rows = _regmap_rows()
    problems = []
    notes = []
    for code, elements in templates.items():
        problems += check_template(code, elements, regmap_rows)
        if regmap_rows is not None:
            notes += representation_notes(code, elements, regmap_rows)
    problems += check_nodes(nodes, templates)
    return templates, nodes, problems, notes


def generate():
    templates, nodes, problems, _ = build()
    if problems:
        raise SourceError("templates: " + "; ".join(problems))
    files = {}
    for code, elements in templates.items():
        files[f"def_{TYPE_NAMES[code]}.stp"] = template_xml(elements)
    files["NodesMaxList.xml"] = nodes_xml(nodes)
    for helper in ("charts", "cyclogram", "helpfile"):
        if (SRC / f"{helper}.py").exists():
            files.update(_load_helper(helper).generate(SRC))
    return files


if __name__ == "__main__":
    _, _, found, warnings = build()
    for line in found:
        print("problem:", line)
    for line in warnings:
        print("scale:", line)
