#!/usr/bin/env python3
"""Fails when a source folder includes a header of a folder it may not use.

The folders of src/ are layers, listed below from the bottom. A folder may include the headers
of the folders its CMakeLists.txt links (LIBS of torvane_library, or target_link_libraries of
a program), and of what those link in turn; a link to a folder above it is itself a fault.

The tests of tests/ are held to the same rule: a folder's tests and helpers include only
headers of the folders its torvane_tests(...) line in tests/CMakeLists.txt links, directly or
through another folder's test helpers (<folder>_test_support), and what those link.

    check_includes.py SRC_DIR [TESTS_DIR]
"""
import os
import re
import sys

# From the bottom; a folder is the part of the path below src/, its target torvane_<folder
# with / as _> (the programs are named as their folders).
LAYERS = [
    "core", "xls", "modbus", "params", "link", "live", "scope", "cli",
    "gui/params", "gui/live", "gui/scope", "gui/windows",
    "programs/torvane", "programs/torvane-gui",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LIBS = re.compile(r"\bLIBS\b([^)]*?)(?:\bFILES\b|\))", re.S)
PROGRAM_LIBS = re.compile(r"target_link_libraries\(\s*\S+\s+PRIVATE([^)]*)\)", re.S)
TESTS = re.compile(r"^\s*torvane_tests\(\s*(\S+)([^)]*)\)", re.M)


def target_folder(name):
    for folder in LAYERS:
        if name == "torvane_" + folder.replace("/", "_"):
            return folder
    return None


def declared_links(src, folder):
    path = os.path.join(src, folder, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names = []
    for match in LIBS.findall(text) + PROGRAM_LIBS.findall(text):
        names += match.split()
    return {t for t in (target_folder(n) for n in names) if t}


def header_folder(include):
    best = None
    for folder in LAYERS:
        if include.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def sources(top):
    """Every .cpp and .h below top, its path relative to top."""
    for root, _, names in os.walk(top):
        for name in sorted(names):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(root, name)
                yield os.path.relpath(path, top), path


def include_faults(label, path, allowed):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    faults = []
    for include in INCLUDE.findall(text):
        other = header_folder(include)
        if other and other not in allowed:
            faults.append(f"{label}: includes \"{include}\", but it links only "
                          f"{', '.join(sorted(allowed)) or 'Qt'}")
    return faults


def test_faults(tests, reach):
    """The test folders against what their lines in tests/CMakeLists.txt link."""
    with open(os.path.join(tests, "CMakeLists.txt"), encoding="utf-8") as f:
        text = f.read()
    faults = []
    allowed = {}
    for folder, names in TESTS.findall(text):  # in order: helpers are defined before use
        links = {"core"}  # the shared test entry point links the bottom layer
        for name in names.split():
            if name.endswith("_test_support"):
                used = [t for t in allowed if t.replace("/", "_") + "_test_support" == name]
                if not used:
                    faults.append(f"tests/{folder}: links {name}, which is not defined before it")
                for t in used:
                    links |= allowed[t]
            elif target_folder(name):
                links |= reach[target_folder(name)]
        allowed[folder] = links
        top = os.path.join(tests, folder)
        for relative, path in sources(top):
            # A folder's own subfolders are other test folders (tests/gui/live in tests/gui).
            if os.path.dirname(relative) not in ("", "support"):
                continue
            faults += include_faults(f"tests/{folder}/{relative}", path, links)
    return faults


def main(src, tests=None):
    faults = []
    links = {}
    for folder in LAYERS:
        if not os.path.isdir(os.path.join(src, folder)):
            faults.append(f"{folder}: the folder is missing")
            continue
        links[folder] = declared_links(src, folder)
        for other in links[folder]:
            if LAYERS.index(other) >= LAYERS.index(folder):
                faults.append(f"{folder}/CMakeLists.txt: links {other}, which is not below it")
    reach = {}
    for folder in LAYERS:  # bottom up, so the folders below are done
        allowed = {folder}
        for other in links.get(folder, ()):
            allowed |= reach.get(other, {other})
        reach[folder] = allowed
    for folder in LAYERS:
        top = os.path.join(src, folder)
        if not os.path.isdir(top):
            continue
        for name in sorted(os.listdir(top)):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(top, name), encoding="utf-8") as f:
                text = f.read()
            for include in INCLUDE.findall(text):
                other = header_folder(include)
                if other and other not in reach[folder]:
                    faults.append(f"{folder}/{name}: includes \"{include}\", but {folder} "
                                  f"links only {', '.join(sorted(reach[folder] - {folder})) or 'Qt'}")
    if tests:
        faults += test_faults(tests, reach)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
