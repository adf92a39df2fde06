#!/usr/bin/env python3
"""Writes a small dictionary for the end-to-end tests.

usage: make_dictionary.py DIR NOTES ENTRY...
ENTRY is verb|flags|note_start|note_length|definition; text is UTF-8 and is
stored as code page 437 bytes.  NOTES is the whole notes file.
"""
import struct
import sys


def cp437(text):
    return text.encode("cp437")


def main():
    folder, notes, *entries = sys.argv[1:]
    records = bytearray()
    for entry in entries:
        verb, flags, start, length, definition = entry.split("|")
        records += cp437(verb).ljust(24, b" ")[:24]
        records += struct.pack("<hih", int(flags), int(start), int(length))
        records += cp437(definition).ljust(64, b" ")[:64]
    with open(f"{folder}/verblist.vrb", "wb") as f:
        f.write(records)
    with open(f"{folder}/Verbnote.vrb", "wb") as f:
        f.write(cp437(notes))


if __name__ == "__main__":
    main()
