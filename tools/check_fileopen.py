#!/usr/bin/env python3
"""Rejects file opens outside the platform layer.

Every file the program reads is opened through the platform layer's
regular-file open (Platform::OpenRegularFileForReading, reached through
OpenFileForReading and the loaders of src/core/clsfileloader), which refuses
FIFOs, devices and folders before they can block a thread; every file it
writes goes through the atomic save (WriteFileAtomically), whose calls also
live in the platform layer. This script scans src/ for the calls that open a
path directly and prints file:line for each one outside the allowed files.
Exits 1 when it finds one.

Usage: check_fileopen.py [folder]   (default: src/ of this repository)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The platform layer is the one place that opens paths.
ALLOWED = {
    "platform/clsfileaccess.cpp",  # the regular-file open for reading
    "platform/clsplatform.cpp",  # the files and folders of the atomic save
}

# Calls that open a file by its path (comments and strings are blanked first).
OPENERS = [
    (re.compile(r"\b(?:fopen|fopen64|freopen)\s*\("), "fopen"),
    (re.compile(r"\bgzopen\s*\("), "gzopen"),
    (re.compile(r"\bstd::(?:basic_)?[io]?fstream\b|\b[io]fstream\b"), "std::ifstream/ofstream"),
    (re.compile(r"(?<![\w.>])(?:::)?(?:open|open64|openat|creat)\s*\("), "open"),
    (re.compile(r"\bwxTextFile\b"), "wxTextFile"),
    (re.compile(r"\bwxF?File(?:Input|Output)?Stream\s+\w+\s*\(\s*(?:path|name|file[Nn]ame)\b"), "wx file stream"),
    (re.compile(r"\bLoadFile\s*\(\s*(?:path|name|file[Nn]ame)\b"), "wxImage::LoadFile on a path"),
]


def blank_comments_and_strings(text):
    """Replaces comments and string literals by spaces, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def scan(folder):
    findings = []
    for base, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h", ".hpp", ".cc")):
                continue
            path = os.path.join(base, name)
            rel = os.path.relpath(path, folder).replace(os.sep, "/")
            if rel in ALLOWED:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = blank_comments_and_strings(f.read())
            for number, line in enumerate(text.split("\n"), 1):
                for pattern, what in OPENERS:
                    if pattern.search(line):
                        findings.append(f"{rel}:{number}: opens a file with {what}; use the platform "
                                        "layer's regular-file open (OpenFileForReading, the loaders of "
                                        "core/clsfileloader) or WriteFileAtomically")
    return findings


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(ROOT, "src")
    findings = scan(folder)
    for f in findings:
        print(f)
    if findings:
        print(f"check_fileopen: {len(findings)} direct file open(s) outside the platform layer")
        return 1
    print("check_fileopen: every file is opened through the platform layer")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
