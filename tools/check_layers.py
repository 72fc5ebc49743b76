#!/usr/bin/env python3
"""Rejects includes that point up the layer order of tools/layers.txt.

A layer lists folders only: the folder a file sits in tells its layer.

Scans every '#include "..."' under src/ and prints file:line with both layers
for each include of a higher layer. Exits 1 when it finds one, or when a file
under src/ (or an included file) belongs to no layer.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
TABLE = os.path.join(ROOT, "tools", "layers.txt")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_table(path):
    """Returns (folder -> (rank, name), file -> (rank, name))."""
    folders, files = {}, {}
    rank, name = -1, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("layer "):
                rank, name = rank + 1, line.split(None, 1)[1]
                continue
            if name is None:
                sys.exit(f"{path}:{number}: member before the first layer")
            member = line.rstrip("/")
            full = os.path.join(SRC, member)
            if not os.path.exists(full):
                sys.exit(f"{path}:{number}: {member} does not exist under src/")
            if not os.path.isdir(full):
                sys.exit(f"{path}:{number}: {member} is a file; a layer lists folders only")
            table = folders
            if member in table:
                sys.exit(f"{path}:{number}: {member} is placed twice")
            table[member] = (rank, name)
    return folders, files


def layer_of(rel, folders, files):
    if rel in files:
        return files[rel]
    parts = rel.split("/")
    for n in range(len(parts) - 1, 0, -1):
        folder = "/".join(parts[:n])
        if folder in folders:
            return folders[folder]
    return None


def main():
    folders, files = read_table(TABLE)
    faults = 0
    for dirpath, _, names in os.walk(SRC):
        for fname in sorted(names):
            path = os.path.join(dirpath, fname)
            rel = os.path.relpath(path, SRC).replace(os.sep, "/")
            if not rel.endswith((".h", ".cpp", ".hpp", ".inl")):
                continue
            own = layer_of(rel, folders, files)
            if own is None:
                print(f"src/{rel}: in no layer of tools/layers.txt")
                faults += 1
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    if "/" not in target:
                        target = os.path.relpath(os.path.join(os.path.dirname(path), target), SRC)
                    if not os.path.exists(os.path.join(SRC, target)):
                        continue  # not one of ours (generated or a system header in quotes)
                    other = layer_of(target, folders, files)
                    if other is None:
                        print(f"src/{rel}:{number}: includes {target}, which is in no layer")
                        faults += 1
                    elif other[0] > own[0]:
                        print(f"src/{rel}:{number}: layer '{own[1]}' includes {target} of higher layer '{other[1]}'")
                        faults += 1
    if faults:
        print(f"check_layers: {faults} upward or unplaced include(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
