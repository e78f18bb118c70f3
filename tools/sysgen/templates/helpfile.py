"""The help file (TORVANE.HLP) from help.txt: one HTML page, a contents list and one anchor per
help context number, in the subset of HTML that the program's help window shows."""
import html
import pathlib
import re

# Context numbers the program opens; each must have its topic.
CONTEXTS = [1, 5, 6, 9, 10, 11, 14, 18, 21, 22, 23]


class HelpError(Exception):
    pass


def _inline(text):
    text = html.escape(text, quote=False)
    text = re.sub(r"\*\*(.+?)\*\*", r"<b>\1</b>", text)
    return re.sub(r"\[\[(\d+)\|(.+?)\]\]", r'<a href="#\1">\2</a>', text)


def _parse(text):
    title = ""
    topics = []  # (number, heading, [blocks])
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip()
        if line.startswith("#"):
            continue
        if line.startswith("@title "):
            title = line[7:].strip()
            continue
        match = re.match(r"== (\d+) \| (.+)$", line)
        if match:
            topics.append((int(match.group(1)), match.group(2).strip(), []))
            continue
        if not topics:
            if line.strip():
                raise HelpError(f"help.txt:{number}: text before the first topic")
            continue
        blocks = topics[-1][2]
        if not line.strip():
            blocks.append(("end", ""))
        elif line.startswith("* "):
            blocks.append(("item", line[2:]))
        elif line.startswith("- "):
            blocks.append(("term", line[2:]))
        else:
            blocks.append(("text", line))
    return title, topics


def _body(blocks):
    out = []
    paragraph = []
    list_kind = None

    def flush():
        nonlocal list_kind
        if paragraph:
            out.append(f"<p>{_inline(' '.join(paragraph))}</p>")
            paragraph.clear()
        if list_kind:
            out.append("</ul>")
            list_kind = None

    for kind, text in blocks:
        if kind in ("item", "term"):
            if paragraph:
                out.append(f"<p>{_inline(' '.join(paragraph))}</p>")
                paragraph.clear()
            if not list_kind:
                out.append("<ul>")
                list_kind = kind
            if kind == "term" and ":" in text:
                term, rest = text.split(":", 1)
                out.append(f"<li><b>{_inline(term)}</b>:{_inline(rest)}</li>")
            else:
                out.append(f"<li>{_inline(text)}</li>")
        elif kind == "text":
            if list_kind:
                flush()
            paragraph.append(text.strip())
        else:
            flush()
    flush()
    return out


def project_version():
    """The program's version, kept once: the project version in the top CMakeLists.txt."""
    cmake = pathlib.Path(__file__).resolve().parents[3] / "CMakeLists.txt"
    found = re.search(r"project\(Torvane\s+VERSION\s+([0-9.]+)", cmake.read_text(encoding="utf-8"))
    if not found:
        raise HelpError(f"{cmake}: no project version")
    return found.group(1)


def generate(src):
    title, topics = _parse((src / "help.txt").read_text(encoding="utf-8"))
    title = title.replace("{version}", project_version())
    numbers = [t[0] for t in topics]
    if sorted(numbers) != sorted(set(numbers)):
        raise HelpError("help.txt: a context number twice")
    missing = [c for c in CONTEXTS if c not in numbers]
    if missing:
        raise HelpError(f"help.txt: no topic for contexts {missing}")
    for number, _, blocks in topics:
        for _, text in blocks:
            for link in re.findall(r"\[\[(\d+)\|", text):
                if int(link) not in numbers:
                    raise HelpError(f"topic {number} links to {link}, which has no topic")
    out = ['<!DOCTYPE html>', '<html lang="ru">', "<head>", '<meta charset="utf-8">',
           f"<title>{html.escape(title)}</title>",
           "<style>body { font-family: Arial, sans-serif; font-size: 10pt; } "
           "h1 { color: #1b3f66; } h2 { color: #1b3f66; margin-top: 24px; } "
           "li { margin-bottom: 3px; }</style>",
           "</head>", "<body>",
           f'<h1><a name="contents" id="contents"></a>{html.escape(title)}</h1>',
           "<h2>Содержание</h2>", "<ul>"]
    for number, heading, _ in topics:
        out.append(f'<li><a href="#{number}">{html.escape(heading)}</a></li>')
    out.append("</ul>")
    for number, heading, blocks in topics:
        out.append("<hr>")
        out.append(f'<h2><a name="{number}" id="{number}"></a>{html.escape(heading)}</h2>')
        out += _body(blocks)
        out.append('<p><a href="#contents">К содержанию</a></p>')
    # Room below the last topic, so that every topic can scroll to the top of the window.
    out.append('<p style="margin-bottom: 600px;">&nbsp;</p>')
    out += ["</body>", "</html>", ""]
    return {"TORVANE.HLP": "\n".join(out).encode("utf-8")}
