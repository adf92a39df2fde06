#!/usr/bin/env python3
"""The csv export read by Python's csv module, as a spreadsheet would read
it, and a file written by that module taken back by import.

Usage: csv_reader_test.py VERBTOOL
"""
import csv
import io
import os
import re
import struct
import subprocess
import sys
import tempfile

VERBTOOL = sys.argv[1]
COLUMNS = ["entry", "verb", "letters", "flags", "notestart", "notelength", "note", "definition"]


def record(verb, flags, start, length, definition):
    return (verb.ljust(24, b" ")[:24] + struct.pack("<hih", flags, start, length)
            + definition.ljust(64, b" ")[:64])


def unescape(text):
    """The escapes of verbtool's text fields: \\\\, \\0 and \\xHH."""
    return re.sub(r"\\(\\|0|x[0-9A-Fa-f]{2})",
                  lambda m: {"\\": "\\", "0": "\0"}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)), text)


def run(*args, stdin=None):
    return subprocess.run([VERBTOOL, *args], input=stdin, capture_output=True, check=False)


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


NOTES = (b"Perfekt: ist gegangen, \"oft\" gebraucht; "
         b"Umlaut \x84\x94\x81 und \xe1. =SUM(A1) -1 @x, ok")
ENTRIES = [
    (b"gehen", 1 | 2 | 1024, 1, 41, b"to go, to walk"),
    (b'sagen "ja", nein', 4, 42, 20, b"=1+1"),
    (b"f\x84hren", 0x3FFF, 0, 0, b"-to ferry"),
    (b"~weg", 5, 0, 0, b"@deleted"),
]

with tempfile.TemporaryDirectory() as folder:
    with open(os.path.join(folder, "verblist.vrb"), "wb") as f:
        for entry in ENTRIES:
            f.write(record(*entry))
    with open(os.path.join(folder, "Verbnote.vrb"), "wb") as f:
        f.write(NOTES)

    exported = run("-C", folder, "export", "--format=csv", "--layout=dump")
    check(exported.returncode == 0, "export exits 0: " + exported.stderr.decode(errors="replace"))
    text = exported.stdout.decode("utf-8-sig")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    check(rows[0] == COLUMNS, "header row: %r" % rows[0])
    check(all(len(row) == len(COLUMNS) for row in rows), "every row has one field per column")
    entries = [dict(zip(COLUMNS, row)) for row in rows[1:] if row[0] not in ("notes", "tail")]
    check(len(entries) == len(ENTRIES), "one row per entry: %d" % len(entries))
    for number, (row, (verb, flags, start, length, definition)) in enumerate(zip(entries, ENTRIES), 1):
        check(row["entry"] == str(number), "entry number %d" % number)
        check(unescape(row["verb"]) == verb.decode("cp437"), "verb %r" % row["verb"])
        check(unescape(row["definition"]) == definition.decode("cp437"), "definition %r" % row["definition"])
        check(int(row["flags"]) == flags, "flags %r" % row["flags"])
        check(row["letters"] == "".join(chr(65 + k) for k in range(14) if flags >> k & 1), "letters")
        shown = NOTES[start - 1:start - 1 + length] if 0 < start < len(NOTES) else b""
        check(unescape(row["note"]) == shown.decode("cp437"), "note %r" % row["note"])
        for column in ("verb", "note", "definition"):
            check(not row[column][:1] in ("=", "+", "-", "@"), "no formula in %s: %r" % (column, row[column]))
    notes = "".join(unescape(row[6]) for row in rows[1:] if row[0] == "notes")
    check(notes == NOTES.decode("cp437"), "notes rows give the notes file")

    # A spreadsheet's save: Python's writer, its own quoting, a changed cell.
    rows[1][7] = "to go, on foot"
    saved = io.StringIO(newline="")
    csv.writer(saved, quoting=csv.QUOTE_ALL).writerows(rows)
    path = os.path.join(folder, "edited.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(saved.getvalue())
    target = os.path.join(folder, "copy")
    os.mkdir(target)
    imported = run("-C", target, "import", path)
    check(imported.returncode == 0, "import of the edited file: " + imported.stderr.decode(errors="replace"))
    if imported.returncode == 0:
        with open(os.path.join(target, "verblist.vrb"), "rb") as f:
            stored = f.read()
        with open(os.path.join(folder, "verblist.vrb"), "rb") as f:
            original = f.read()
        expected = record(b"gehen", 1 | 2 | 1024, 1, 41, b"to go, on foot") + original[96:]
        check(stored == expected, "the edited definition and nothing else changed")
        with open(os.path.join(target, "Verbnote.vrb"), "rb") as f:
            check(f.read() == NOTES, "notes file unchanged")

# The entries layout: cells that begin as formulas do (+ - = @) read as
# typed, with no guard character of their own, and a sheet of them written
# by Python's csv module imported as they are.
ENTRY_ROWS = [
    ["abgießen", "A", "-ge-", "+ Dativ"],
    ["ändern", "", "=x", "@y"],
    ["über", "BK", "@SUM(1)", "-1, +1"],
]
with tempfile.TemporaryDirectory() as folder:
    listing = io.StringIO(newline="")
    csv.writer(listing).writerows([["verb", "flags", "definition", "note"], *ENTRY_ROWS])
    imported = run("-C", folder, "import", "-", stdin=listing.getvalue().encode("utf-8"))
    check(imported.returncode == 0, "import of Python's entries CSV: " + imported.stderr.decode(errors="replace"))
    exported = run("-C", folder, "export", "--format=csv")
    check(exported.returncode == 0, "entries export exits 0: " + exported.stderr.decode(errors="replace"))
    rows = list(csv.reader(io.StringIO(exported.stdout.decode("utf-8-sig"), newline="")))
    check(rows[:1] == [["verb", "flags", "definition", "note"]], "entries header row: %r" % rows[:1])
    check(sorted(rows[1:]) == sorted(ENTRY_ROWS), "entries read as typed: %r" % rows[1:])

sys.exit(1 if failures else 0)
