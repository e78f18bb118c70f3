#!/usr/bin/env python3
"""Generates the delivered system files in SysFiles/ from the source tables in tools/sysgen/.

    generate.py          write the files
    generate.py --check  exit 1 when a committed file differs from what the sources make
"""
import argparse
import importlib
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SYSFILES = ROOT / "SysFiles"

# Each module exposes generate() -> {file name: bytes}.
MODULES = ["regmap", "templates"]


def collect():
    sys.path.insert(0, str(HERE))
    files = {}
    for name in MODULES:
        try:
            module = importlib.import_module(name)
        except ModuleNotFoundError as e:
            if e.name == name:
                continue  # not written yet
            raise
        files.update(module.generate())
    return files


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = collect()
    stale = []
    for name, data in sorted(files.items()):
        target = SYSFILES / name
        current = target.read_bytes() if target.exists() else None
        if current == data:
            continue
        if args.check:
            stale.append(name)
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)
            print(f"wrote {target.relative_to(ROOT)}")
    if stale:
        print("out of date with their sources (run tools/sysgen/generate.py):", ", ".join(stale))
        return 1
    print(f"{len(files)} system files checked" if args.check else "done")
    return 0


if __name__ == "__main__":
    sys.exit(main())
