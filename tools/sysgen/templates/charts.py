"""Diagram charts (Chart_*.flc): SVG drawings of 1600 x 850 made from charts/*.txt.

A chart source has one item a line, cells separated by '|' ('#' starts a comment line):

    title  | text                                     heading of the sheet
    unit   | N | x y w h | kind | title | subtitle     a unit that parameter block N sits on
    box    | x y w h | kind | title | subtitle         a unit without a parameter block
    wire   | x,y x,y ... | kind | label | x,y          a connection; kind: signal, feedback,
                                                        power, command; label placed at x,y
    text   | x y | size | text                         free text, left aligned
    motor  | cx cy r                                   motor symbol
    cap    | x y                                       DC-link capacitor symbol at its top centre
    resistor | x y w h                                 resistor symbol
    node   | x y                                       a junction dot

Unit kinds: control (regulators and generators), model (estimators), power (power circuit),
machine (motor and sensor), guard (protections). Title and subtitle are placed right of the
block's square in the unit's top left corner, so that the collapsed block never hides them.
The drawing uses only what the program's SVG renderer supports (no markers, no CSS).
"""
import pathlib

WIDTH, HEIGHT = 1600, 850
FONT = "Arial"
KINDS = {
    "control": ("#eaf2fb", "#2c5d8f", "#1b3f66"),
    "model": ("#f1ecf9", "#6a4c9c", "#46306e"),
    "power": ("#fdf3e3", "#b06a12", "#6e4208"),
    "machine": ("#eaf6ec", "#2f7d3b", "#1d5226"),
    "guard": ("#fdecec", "#b03a3a", "#6e1f1f"),
}
WIRES = {
    "signal": ("#30343a", 1.4, None),
    "feedback": ("#3a6ea5", 1.4, "6,4"),
    "power": ("#b06a12", 2.6, None),
    "command": ("#b03a3a", 1.2, "3,3"),
}
CHARTS = ["SIO", "VIC", "VSC", "VIO", "VR"]


class ChartError(Exception):
    pass


def _esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def _nums(text, count, where):
    values = text.split()
    if len(values) != count:
        raise ChartError(f"{where}: expected {count} numbers in {text!r}")
    return [float(v) for v in values]


def _points(text, where):
    points = []
    for pair in text.split():
        x, y = pair.split(",")
        points.append((float(x), float(y)))
    if len(points) < 2:
        raise ChartError(f"{where}: a wire needs two points")
    return points


def _fmt(v):
    return str(int(v)) if v == int(v) else f"{v:.1f}"


def _text(x, y, text, size=12, fill="#222", weight=None, anchor=None):
    attrs = f'x="{_fmt(x)}" y="{_fmt(y)}" font-family="{FONT}" font-size="{size}" fill="{fill}"'
    if weight:
        attrs += f' font-weight="{weight}"'
    if anchor:
        attrs += f' text-anchor="{anchor}"'
    return f"<text {attrs}>{_esc(text)}</text>"


def _box(x, y, w, h, kind, title, subtitle, block=None):
    if kind not in KINDS:
        raise ChartError(f"unknown unit kind {kind!r}")
    fill, stroke, ink = KINDS[kind]
    tag = f' data-block="{block}"' if block is not None else ""
    out = [f'<rect{tag} x="{_fmt(x)}" y="{_fmt(y)}" width="{_fmt(w)}" height="{_fmt(h)}" '
           f'rx="5" ry="5" fill="{fill}" stroke="{stroke}" stroke-width="1.5"/>']
    # The collapsed block is 21 x 21 at the box's top left corner (inset 8): text goes beside
    # it for a unit with a block, from the corner otherwise.
    tx = x + (37 if block is not None else 10)
    out.append(_text(tx, y + 23, title, 13, ink, "bold"))
    line_y = y + (48 if block is not None else 40)
    for line in [s for s in subtitle.split("/") if s.strip()] if subtitle else []:
        out.append(_text(x + 10, line_y, line.strip(), 11, "#444"))
        line_y += 14
    return out


def _arrow_head(p, q, colour):
    """A filled head at q for the segment p -> q."""
    (x1, y1), (x2, y2) = p, q
    dx, dy = x2 - x1, y2 - y1
    length = (dx * dx + dy * dy) ** 0.5 or 1.0
    ux, uy = dx / length, dy / length
    size, half = 9.0, 4.0
    bx, by = x2 - ux * size, y2 - uy * size
    pts = [(x2, y2), (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)]
    return (f'<polygon points="{" ".join(f"{_fmt(a)},{_fmt(b)}" for a, b in pts)}" '
            f'fill="{colour}" stroke="none"/>')


def _wire(points, kind, label, at, where):
    arrow = not kind.endswith("-line")
    base = kind[:-5] if kind.endswith("-line") else kind
    if base not in WIRES:
        raise ChartError(f"{where}: unknown wire kind {kind!r}")
    colour, width, dash = WIRES[base]
    path = " ".join(f"{_fmt(x)},{_fmt(y)}" for x, y in points)
    dash_attr = f' stroke-dasharray="{dash}"' if dash else ""
    out = [f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="{width}"'
           f' stroke-linejoin="round"{dash_attr}/>']
    if arrow:
        out.append(_arrow_head(points[-2], points[-1], colour))
    if label:
        x, y = at if at else points[0]
        out.append(_text(x, y, label, 11, colour if base != "signal" else "#30343a",
                         "bold" if base == "power" else None))
    return out


def _motor(cx, cy, r):
    return [f'<circle cx="{_fmt(cx)}" cy="{_fmt(cy)}" r="{_fmt(r)}" fill="#ffffff" '
            f'stroke="#2f7d3b" stroke-width="2"/>',
            _text(cx, cy + 6, "М", 18, "#1d5226", "bold", "middle"),
            _text(cx, cy + r - 6, "3~", 9, "#1d5226", None, "middle")]


def _cap(x, y):
    return [f'<line x1="{_fmt(x)}" y1="{_fmt(y)}" x2="{_fmt(x)}" y2="{_fmt(y + 12)}" '
            f'stroke="#6e4208" stroke-width="1.5"/>',
            f'<line x1="{_fmt(x - 14)}" y1="{_fmt(y + 12)}" x2="{_fmt(x + 14)}" '
            f'y2="{_fmt(y + 12)}" stroke="#6e4208" stroke-width="2.5"/>',
            f'<line x1="{_fmt(x - 14)}" y1="{_fmt(y + 19)}" x2="{_fmt(x + 14)}" '
            f'y2="{_fmt(y + 19)}" stroke="#6e4208" stroke-width="2.5"/>',
            f'<line x1="{_fmt(x)}" y1="{_fmt(y + 19)}" x2="{_fmt(x)}" y2="{_fmt(y + 31)}" '
            f'stroke="#6e4208" stroke-width="1.5"/>']


def _resistor(x, y, w, h):
    return [f'<rect x="{_fmt(x)}" y="{_fmt(y)}" width="{_fmt(w)}" height="{_fmt(h)}" '
            f'fill="#ffffff" stroke="#6e4208" stroke-width="1.5"/>']


def render(source_path):
    body = []
    title = ""
    for number, raw in enumerate(source_path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{source_path.name}:{number}"
        cells = [c.strip() for c in line.split("|")]
        kind = cells[0]
        try:
            if kind == "title":
                title = cells[1]
            elif kind == "unit":
                x, y, w, h = _nums(cells[2], 4, where)
                body += _box(x, y, w, h, cells[3], cells[4], cells[5] if len(cells) > 5 else "",
                             int(cells[1]))
            elif kind == "box":
                x, y, w, h = _nums(cells[1], 4, where)
                body += _box(x, y, w, h, cells[2], cells[3], cells[4] if len(cells) > 4 else "")
            elif kind == "wire":
                at = None
                if len(cells) > 4 and cells[4]:
                    at = _points(cells[4] + " 0,0", where)[0]
                body += _wire(_points(cells[1], where), cells[2],
                              cells[3] if len(cells) > 3 else "", at, where)
            elif kind == "text":
                x, y = _nums(cells[1], 2, where)
                body.append(_text(x, y, cells[3], int(cells[2]), "#333"))
            elif kind == "motor":
                body += _motor(*_nums(cells[1], 3, where))
            elif kind == "cap":
                body += _cap(*_nums(cells[1], 2, where))
            elif kind == "resistor":
                body += _resistor(*_nums(cells[1], 4, where))
            elif kind == "node":
                x, y = _nums(cells[1], 2, where)
                body.append(f'<circle cx="{_fmt(x)}" cy="{_fmt(y)}" r="3" fill="#30343a"/>')
            else:
                raise ChartError(f"{where}: unknown item {kind!r}")
        except (IndexError, ValueError) as e:
            raise ChartError(f"{where}: {e}") from None
    return _sheet(title, body)


def _sheet(title, body):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
           f'width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">',
           f'<rect x="0" y="0" width="{WIDTH}" height="{HEIGHT}" fill="#ffffff"/>']
    if title:
        out.append(_text(20, 38, title, 20, "#1b3f66", "bold"))
        out.append(f'<line x1="20" y1="48" x2="600" y2="48" stroke="#2c5d8f" stroke-width="1"/>')
    out += body
    out += ["</svg>", ""]
    return "\n".join(out).encode("utf-8")


def generate(src):
    files = {}
    for name in CHARTS:
        files[f"Chart_{name}.flc"] = render(src / "charts" / f"{name}.txt")
    files["Chart_Empty.flc"] = _sheet("", [])
    return files


if __name__ == "__main__":
    import sys
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(".")
    for file_name, data in generate(here).items():
        (out / file_name.replace(".flc", ".svg")).write_bytes(data)
