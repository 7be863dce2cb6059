#!/usr/bin/env python3
"""Every quoted include of the product's sources runs down the layering table, never up or sideways.

Usage: include_layers.py [--all] SOURCE_DIR [TABLE]   (TABLE defaults to SOURCE_DIR/docs/layers.txt)

The table lists layers bottom first, one a line: "folder [folder...]: folder [folder...]". The folders
before the colon form one layer and may include each other; after it stand the folders of the layers
right below, which it may include with everything those may include. A layer names only folders of
earlier lines, so the table cannot loop. Every folder below the checked roots that holds a C++ file has a
line. Exits 1 at the first include that runs the wrong way, naming the file, the line and the rule;
--all names every such include before it exits."""
import pathlib
import re
import sys

ROOTS = ("engine", "game", "desktop", "web", "android", "include")
SOURCE_SUFFIXES = (".h", ".cpp")
# Quoted includes name a file from the top of the tree, or from include/ for the public API.
INCLUDE_DIRS = ("", "include")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    allowed, order = {}, []
    for number, raw in enumerate(path.read_text().splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if ":" not in line:
            sys.exit(f"{path}:{number}: no colon in a layer line")
        left, right = line.split(":", 1)
        layer, below = left.split(), right.split()
        reach = set(layer)
        for folder in below:
            if folder not in allowed:
                sys.exit(f"{path}:{number}: {folder} is not a layer of an earlier line")
            reach |= allowed[folder]
        for folder in layer:
            if folder in allowed:
                sys.exit(f"{path}:{number}: {folder} has a line already")
            allowed[folder] = reach
            order.append(folder)
    return allowed


def sources(top):
    for root in ROOTS:
        for path in sorted((top / root).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                yield path


def resolve(top, including, name):
    for base in INCLUDE_DIRS:
        candidate = top / base / name
        if candidate.is_file():
            return candidate
    beside = including.parent / name
    return beside if beside.is_file() else None


def main():
    arguments = sys.argv[1:]
    every = "--all" in arguments
    arguments = [a for a in arguments if a != "--all"]
    top = pathlib.Path(arguments[0]).resolve()
    table = pathlib.Path(arguments[1]) if len(arguments) > 1 else top / "docs" / "layers.txt"
    allowed = read_table(table)
    checked = wrong = 0
    for path in sources(top):
        folder = path.parent.relative_to(top).as_posix()
        if folder not in allowed:
            print(f"{path.relative_to(top)}: its folder {folder} has no line in {table.name}")
            return 1
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = resolve(top, path, match.group(1))
            if target is None:
                continue  # generated or from outside the tree
            to = target.parent.relative_to(top).as_posix()
            checked += 1
            if to not in allowed[folder]:
                print(f"{path.relative_to(top)}:{number}: includes {match.group(1)}, but {folder} may not "
                      f"include {to} ({table.name} puts {to} above it or beside it)")
                wrong += 1
                if not every:
                    return 1
    if wrong:
        return 1
    print(f"{checked} includes run down the layers of {table.name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
