"""Generated dictionaries for the benchmarks (never committed).

Writes verblist.vrb (96-byte records: 24-byte blank-padded verb, int16 flags,
int32 note start, int16 note length, 64-byte definition; little-endian) and
Verbnote.vrb into a folder.  Verbs are unique lower-case pseudo-words in
ascending byte order, which is the order the editor's lookup expects; about
a third of the entries have a note window.  The same seed gives the same
files.
"""

import random
import struct

RECORD = struct.Struct("<24shih64s")
assert RECORD.size == 96

_ONSETS = ["b", "d", "f", "g", "h", "k", "l", "m", "n", "p", "r", "s", "t",
           "w", "z", "br", "gr", "kl", "schl", "st", "tr", "sch", "spr", "fl"]
_VOWELS = ["a", "e", "i", "o", "u", "ei", "au", "ie"]
_ENDINGS = ["en", "eln", "ern", "ieren", "en", "en"]
_WORDS = ("to make take give hold keep bring carry move turn set put run walk "
          "speak say tell write read open close break build cut draw fall find "
          "go come leave stay stand sit lie hang show hide seek lose win fight "
          "feel think know learn teach change wash dry fill empty").split()


def make_verbs(count, seed=1):
    """count unique sorted pseudo-verbs, each at most 23 characters."""
    rng = random.Random(seed)
    verbs = set()
    while len(verbs) < count:
        syllables = rng.randint(1, 3)
        stem = "".join(rng.choice(_ONSETS) + rng.choice(_VOWELS) for _ in range(syllables))
        word = (stem + rng.choice(_ENDINGS))[:23]
        verbs.add(word)
    return sorted(verbs)


def _definition(rng):
    words = []
    while True:
        w = rng.choice(_WORDS)
        if len(" ".join(words + [w])) > 60:
            break
        words.append(w)
    return " ".join(words)


def make_entries(count, seed=1):
    """count entries with sorted unique verbs; notes are laid out by
    write_dictionary."""
    rng = random.Random(seed * 7919 + count)
    entries = []
    for verb in make_verbs(count, seed):
        entries.append({"verb": verb, "flags": rng.getrandbits(14),
                        "definition": _definition(rng),
                        "note": ("Note on %s: " % verb + _definition(rng))[: rng.randint(12, 70)]
                        if rng.random() < 0.35 else None})
    return entries


def write_dictionary(folder, count, seed=1, last_twin=None):
    """Writes the two files into folder; returns the list of entries.

    last_twin: the index of an entry whose flags, definition and note the
    last entry takes over, so that the two show the same screen but for the
    verb (and the note's place in the notes file)."""
    notes = bytearray()
    records = bytearray()
    entries = make_entries(count, seed)
    if last_twin is not None:
        twin = entries[last_twin]
        entries[-1].update(flags=twin["flags"], definition=twin["definition"], note=twin["note"])
    for e in entries:
        start = length = 0
        if e["note"]:
            text = e["note"].encode("ascii") + b"\x84\x94\x81"  # a few CP437 umlauts
            start = len(notes) + 1
            length = len(text)
            notes += text + b" "
        e["start"], e["length"] = start, length
        records += RECORD.pack(e["verb"].encode("ascii").ljust(24, b" "), e["flags"], start,
                               length, e["definition"].encode("ascii").ljust(64, b" "))
    notes += b"End of the notes.\r\n"
    with open(folder + "/verblist.vrb", "wb") as f:
        f.write(records)
    with open(folder + "/Verbnote.vrb", "wb") as f:
        f.write(notes)
    return entries


def write_text_file(path, entries):
    """The same dictionary as plain text, one entry a line, for vim and nano."""
    with open(path, "w") as f:
        for e in entries:
            f.write(("%-24s %s" % (e["verb"], e["definition"]))[:79] + "\n")


def write_paging_file(path, count):
    """A long text file of dictionary lines for paging in vim and nano."""
    write_text_file(path, make_entries(count, seed=2))
