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
machine (motor and sensor), guard (protections).

Where each block stands and how large it is when a schema is loaded comes from charts/layout.txt,
the same data the program lays its page out from. A unit names its block; its title and
subtitle go beside the block, below it or above it, wherever they fit inside the unit. The
generator refuses a chart in which a block sticks out of its unit, or covers anything else: a
title, a label, a wire, another unit or box. Text widths are estimated generously (the program
may draw the charts with a wider font than Arial).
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
TITLE_SIZE, TITLE_LINE = 13, 16
SUBTITLE_SIZE, SUBTITLE_LINE = 11, 14
GAP = 6  # between a block and the text beside it, and text and the unit's edge


class ChartError(Exception):
    pass


# ------------------------------------------------------------------------------ layout data

def read_layout(path):
    """{"blocks": {n: (x, y, w, h)}, "types": {chart file: (code, moves, hidden)}}"""
    blocks, types = {}, {}
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        cells = [" ".join(c.split()) for c in line.split("|")]
        where = f"{path.name}:{number}"
        try:
            if cells[0] == "block" and len(cells) == 5:
                x, y, w, h = (int(v) for v in cells[2].split())
                blocks[int(cells[1])] = (x, y, w, h)
            elif cells[0] == "height" and len(cells) == 4:
                pass  # expanded heights: the charts are drawn for the blocks as they load
            elif cells[0] == "type" and len(cells) == 5:
                moves = []
                for word in cells[3].split():
                    n, at = word.split(":")
                    dx, dy = at.split(",")
                    moves.append((int(n), int(dx), int(dy), dx[0] in "+-"))
                types[cells[2]] = (int(cells[1]), moves, [int(v) for v in cells[4].split()])
            else:
                raise ChartError(f"{where}: unknown line")
        except ValueError as e:
            raise ChartError(f"{where}: {e}") from None
    if sorted(blocks) != list(range(1, 19)):
        raise ChartError(f"{path.name}: blocks 1 to 18 expected, found {sorted(blocks)}")
    return {"blocks": blocks, "types": types}


def load_rects(layout, chart):
    """Where each block a schema of the chart's type shows stands when it loads, and its size."""
    if chart not in layout["types"]:
        raise ChartError(f"no schema type draws {chart}")
    _, moves, hidden = layout["types"][chart]
    rects = dict(layout["blocks"])
    for n, x, y, shift in moves:
        fx, fy, w, h = rects[n]
        rects[n] = (fx + x, fy + y, w, h) if shift else (x, y, w, h)
    return {n: r for n, r in rects.items() if n not in hidden}


# ------------------------------------------------------------------------------ geometry

def _overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def _inside(inner, outer, margin):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return (ix >= ox + margin and iy >= oy + margin and ix + iw <= ox + ow - margin
            and iy + ih <= oy + oh - margin)


def _segment_hits(p, q, rect, pad):
    """True when the segment p-q passes through rect grown by pad (Liang-Barsky)."""
    x, y, w, h = rect
    x0, y0, x1, y1 = x - pad, y - pad, x + w + pad, y + h + pad
    (px, py), (qx, qy) = p, q
    dx, dy = qx - px, qy - py
    t0, t1 = 0.0, 1.0
    for edge_p, edge_q in ((-dx, px - x0), (dx, x1 - px), (-dy, py - y0), (dy, y1 - py)):
        if edge_p == 0:
            if edge_q < 0:
                return False
            continue
        t = edge_q / edge_p
        if edge_p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def text_width(text, size, bold=False):
    """A generous estimate: wide enough for DejaVu Sans, which stands in for Arial on Linux."""
    width = 0.0
    for ch in text:
        if ch == " ":
            width += 0.34
        elif ch in "il.,:;'|!()[]/":
            width += 0.40
        elif ch.isdigit():
            width += 0.66
        elif ch in "ШЩЖЮМЫФшщжюмыфMWmw":
            width += 0.86
        elif ch.isupper() or ch in "~²→":
            width += 0.76
        else:
            width += 0.64
    return width * size * (1.12 if bold else 1.0)


class Sheet:
    """The drawing of one chart and the place every item takes on it."""

    def __init__(self, name):
        self.name = name
        self.out = []
        self.units = {}  # block -> unit rect
        self.items = []  # (what, owner block or None, ("rect", r) or ("segment", p, q, pad))
        self.problems = []

    def rect(self, what, r, owner=None):
        self.items.append((what, owner, ("rect", r)))

    def text(self, x, y, text, size=12, fill="#222", weight=None, anchor=None, owner=None):
        w = text_width(text, size, weight == "bold")
        left = x - w / 2 if anchor == "middle" else x
        self.rect(f"text {text!r}", (left, y - size, w, size * 1.25), owner)
        self.out.append(_text(x, y, text, size, fill, weight, anchor))

    def check(self, rects):
        problems = self.problems
        for n, block in sorted(rects.items()):
            if n in self.units and not _inside(block, self.units[n], 1):
                problems.append(f"block {n} {block} is not inside its unit {self.units[n]}")
            for what, owner, shape in self.items:
                if what == "unit" and (owner == n or n not in self.units):
                    # A block the type shows without using it (VR) may lie on a unit's edge
                    # where the layout puts it there; its texts and wires it still leaves free.
                    continue
                if shape[0] == "rect":
                    hit = _overlaps(block, shape[1])
                else:
                    hit = _segment_hits(shape[1], shape[2], block, shape[3])
                if hit:
                    problems.append(f"block {n} {block} covers {what}"
                                    + (f" of block {owner}" if owner else ""))
        for what, _, shape in self.items:
            if shape[0] == "rect" and not _inside(shape[1], (0, 0, WIDTH, HEIGHT), 0):
                problems.append(f"{what} leaves the sheet")
        if problems:
            raise ChartError(f"{self.name}: " + "; ".join(problems))


# ------------------------------------------------------------------------------ drawing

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


def _text_place(sheet, unit, block, width, height, where):
    """Top left of the unit's text: beside its block, below it or above it."""
    ux, uy, uw, uh = unit
    right, bottom = ux + uw - GAP, uy + uh - GAP + 2
    if block is None:
        return ux + 10, uy + GAP
    bx, by, bw, bh = block
    candidates = [(bx + bw + GAP + 2, uy + GAP),  # beside
                  (ux + 10, by + bh + 3),  # below
                  (ux + 10, uy + GAP)]  # above
    for x, y in candidates:
        box = (x, y, width, height)
        if x + width <= right and y + height <= bottom and not _overlaps(box, block):
            return x, y
    sheet.problems.append(f"{where}: no room for the title of the unit beside, below or above "
                          f"its block (text {width:.0f} x {height}, unit {unit}, block {block})")
    return candidates[0]


def _box(sheet, x, y, w, h, kind, title, subtitle, where, block=None, block_rect=None):
    if kind not in KINDS:
        raise ChartError(f"{where}: unknown unit kind {kind!r}")
    fill, stroke, ink = KINDS[kind]
    tag = f' data-block="{block}"' if block is not None else ""
    sheet.out.append(f'<rect{tag} x="{_fmt(x)}" y="{_fmt(y)}" width="{_fmt(w)}" '
                     f'height="{_fmt(h)}" rx="5" ry="5" fill="{fill}" stroke="{stroke}" '
                     f'stroke-width="1.5"/>')
    if block is not None:
        sheet.units[block] = (x, y, w, h)
        sheet.items.append(("unit", block, ("rect", (x, y, w, h))))
    else:
        sheet.rect(f"box {title!r}", (x, y, w, h))
    lines = [s.strip() for s in subtitle.split("/") if s.strip()] if subtitle else []
    width = max([text_width(title, TITLE_SIZE, True)]
                + [text_width(line, SUBTITLE_SIZE) for line in lines])
    height = TITLE_LINE + SUBTITLE_LINE * len(lines)
    tx, ty = _text_place(sheet, (x, y, w, h), block_rect, width, height, where)
    sheet.text(tx, ty + TITLE_SIZE, title, TITLE_SIZE, ink, "bold", owner=block)
    line_y = ty + TITLE_LINE + SUBTITLE_SIZE + 1
    for line in lines:
        sheet.text(tx, line_y, line, SUBTITLE_SIZE, "#444", owner=block)
        line_y += SUBTITLE_LINE


def _arrow_head(p, q):
    """The points of a filled head at q for the segment p -> q."""
    (x1, y1), (x2, y2) = p, q
    dx, dy = x2 - x1, y2 - y1
    length = (dx * dx + dy * dy) ** 0.5 or 1.0
    ux, uy = dx / length, dy / length
    size, half = 9.0, 4.0
    bx, by = x2 - ux * size, y2 - uy * size
    return [(x2, y2), (bx - uy * half, by + ux * half), (bx + uy * half, by - ux * half)]


def _wire(sheet, points, kind, label, at, where):
    arrow = not kind.endswith("-line")
    base = kind[:-5] if kind.endswith("-line") else kind
    if base not in WIRES:
        raise ChartError(f"{where}: unknown wire kind {kind!r}")
    colour, width, dash = WIRES[base]
    path = " ".join(f"{_fmt(x)},{_fmt(y)}" for x, y in points)
    dash_attr = f' stroke-dasharray="{dash}"' if dash else ""
    sheet.out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" '
                     f'stroke-width="{width}" stroke-linejoin="round"{dash_attr}/>')
    for p, q in zip(points, points[1:]):
        sheet.items.append((f"wire at {where}", None, ("segment", p, q, width / 2 + 1)))
    if arrow:
        head = _arrow_head(points[-2], points[-1])
        sheet.out.append(f'<polygon points="{" ".join(f"{_fmt(a)},{_fmt(b)}" for a, b in head)}" '
                         f'fill="{colour}" stroke="none"/>')
        xs, ys = [a for a, _ in head], [b for _, b in head]
        sheet.rect(f"arrow at {where}", (min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)))
    if label:
        x, y = at if at else points[0]
        sheet.text(x, y, label, 11, colour if base != "signal" else "#30343a",
                   "bold" if base == "power" else None)


def _motor(sheet, cx, cy, r):
    sheet.rect("motor", (cx - r, cy - r, 2 * r, 2 * r))
    sheet.out += [f'<circle cx="{_fmt(cx)}" cy="{_fmt(cy)}" r="{_fmt(r)}" fill="#ffffff" '
                  f'stroke="#2f7d3b" stroke-width="2"/>',
                  _text(cx, cy + 6, "М", 18, "#1d5226", "bold", "middle"),
                  _text(cx, cy + r - 6, "3~", 9, "#1d5226", None, "middle")]


def _cap(sheet, x, y):
    sheet.rect("capacitor", (x - 15, y, 30, 31))
    sheet.out += [f'<line x1="{_fmt(x)}" y1="{_fmt(y)}" x2="{_fmt(x)}" y2="{_fmt(y + 12)}" '
                  f'stroke="#6e4208" stroke-width="1.5"/>',
                  f'<line x1="{_fmt(x - 14)}" y1="{_fmt(y + 12)}" x2="{_fmt(x + 14)}" '
                  f'y2="{_fmt(y + 12)}" stroke="#6e4208" stroke-width="2.5"/>',
                  f'<line x1="{_fmt(x - 14)}" y1="{_fmt(y + 19)}" x2="{_fmt(x + 14)}" '
                  f'y2="{_fmt(y + 19)}" stroke="#6e4208" stroke-width="2.5"/>',
                  f'<line x1="{_fmt(x)}" y1="{_fmt(y + 19)}" x2="{_fmt(x)}" y2="{_fmt(y + 31)}" '
                  f'stroke="#6e4208" stroke-width="1.5"/>']


def _resistor(sheet, x, y, w, h):
    sheet.rect("resistor", (x, y, w, h))
    sheet.out.append(f'<rect x="{_fmt(x)}" y="{_fmt(y)}" width="{_fmt(w)}" height="{_fmt(h)}" '
                     f'fill="#ffffff" stroke="#6e4208" stroke-width="1.5"/>')


def render(source_path, rects):
    """The chart drawn from its source around the blocks' load rectangles (block -> rect)."""
    sheet = Sheet(source_path.name)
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
                block = int(cells[1])
                if block not in rects:
                    raise ChartError(f"{where}: block {block} is not shown on this chart")
                x, y, w, h = _nums(cells[2], 4, where)
                _box(sheet, x, y, w, h, cells[3], cells[4], cells[5] if len(cells) > 5 else "",
                     where, block, rects[block])
            elif kind == "box":
                x, y, w, h = _nums(cells[1], 4, where)
                _box(sheet, x, y, w, h, cells[2], cells[3], cells[4] if len(cells) > 4 else "",
                     where)
            elif kind == "wire":
                at = None
                if len(cells) > 4 and cells[4]:
                    at = _points(cells[4] + " 0,0", where)[0]
                _wire(sheet, _points(cells[1], where), cells[2],
                      cells[3] if len(cells) > 3 else "", at, where)
            elif kind == "text":
                x, y = _nums(cells[1], 2, where)
                sheet.text(x, y, cells[3], int(cells[2]), "#333")
            elif kind == "motor":
                _motor(sheet, *_nums(cells[1], 3, where))
            elif kind == "cap":
                _cap(sheet, *_nums(cells[1], 2, where))
            elif kind == "resistor":
                _resistor(sheet, *_nums(cells[1], 4, where))
            elif kind == "node":
                x, y = _nums(cells[1], 2, where)
                sheet.rect("junction", (x - 3, y - 3, 6, 6))
                sheet.out.append(f'<circle cx="{_fmt(x)}" cy="{_fmt(y)}" r="3" fill="#30343a"/>')
            else:
                raise ChartError(f"{where}: unknown item {kind!r}")
        except (IndexError, ValueError) as e:
            raise ChartError(f"{where}: {e}") from None
    sheet.check(rects)
    return _sheet(title, sheet.out)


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
    layout = read_layout(src / "charts" / "layout.txt")
    files = {}
    for name in CHARTS:
        chart = f"Chart_{name}.flc"
        files[chart] = render(src / "charts" / f"{name}.txt", load_rects(layout, chart))
    files["Chart_Empty.flc"] = _sheet("", [])
    return files


if __name__ == "__main__":
    import sys
    here = pathlib.Path(__file__).resolve().parent
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(".")
    for file_name, data in generate(here).items():
        (out / file_name.replace(".flc", ".svg")).write_bytes(data)
