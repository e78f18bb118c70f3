"""The example cyclogram (cyclogram.cgm) from cyclogram.txt: comments dropped, rows checked."""


class CyclogramError(Exception):
    pass


def generate(src):
    rows = []
    for number, line in enumerate((src / "cyclogram.txt").read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        values = line.split()
        if len(values) != 4:
            raise CyclogramError(f"cyclogram.txt:{number}: four numbers a row")
        row, _speed, time, nxt = (int(v) for v in values)
        if row != len(rows) + 1 or time < 0:
            raise CyclogramError(f"cyclogram.txt:{number}: row {row} out of order")
        rows.append(values)
    for values in rows:
        if not 0 <= int(values[3]) <= len(rows):
            raise CyclogramError(f"row {values[0]} goes to a row that does not exist")
    # Follow the rows from the first: the example must come to its end.
    seen, current = set(), 1
    while current != 0:
        if current in seen:
            raise CyclogramError("the cyclogram never ends")
        seen.add(current)
        current = int(rows[current - 1][3])
    text = "".join(" ".join(v) + "\n" for v in rows)
    return {"cyclogram.cgm": text.encode("ascii")}
