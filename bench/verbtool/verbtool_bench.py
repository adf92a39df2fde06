#!/usr/bin/env python3
"""Speed of verbtool on large dictionaries.

    python3 bench/verbtool/verbtool_bench.py [--verbtool build/verbtool] [--runs 5]

Builds its dictionaries in a temporary folder and times the built program
(each figure is the median of --runs runs, the files in the page cache):

- find --text and each export on 32767 entries with notes, beside the time
  `cat` needs to read the two data files (the ratio is the figure to watch);
- compact, and compact --notes, of a shuffled 32767-entry list;
- export of notes files without line breaks of 2, 8 and 20 MB: linear time
  shows as a constant time per MB.

Only the Python standard library is used.  Prints a Markdown report.
"""
import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

RECORD = struct.Struct("<24shih64s")


def record(verb, flags, start, length, definition):
    return RECORD.pack(verb.ljust(24)[:24], flags, start, length, definition.ljust(64)[:64])


def words(rng, n, alphabet=b"abcdefghijklmnopqrstuvwxyz\x84\x94\x81\xe1 "):
    return bytes(rng.choice(alphabet) for _ in range(n))


def big_dictionary(folder, rng, entries=32767, deleted_share=0.0):
    """Entries in random order with notes; one in eight shares the window
    of an earlier entry, one in eight overlaps one."""
    notes = bytearray()
    records = []
    windows = []
    for i in range(entries):
        verb = words(rng, rng.randint(4, 16)).strip() or b"x"
        if rng.random() < deleted_share:
            verb = b"~" + verb
        roll = rng.random()
        if windows and roll < 0.125:
            start, length = rng.choice(windows)
        elif windows and roll < 0.25:
            start, length = rng.choice(windows)
            start += length // 2
        else:
            text = words(rng, rng.randint(20, 200))
            start, length = len(notes) + 1, len(text)
            notes += text + (b"\n" if rng.random() < 0.3 else b"")
        windows.append((start, length))
        records.append(record(verb, rng.randint(0, 0x3FFF), start, length, words(rng, rng.randint(5, 60))))
    notes += b" "
    with open(os.path.join(folder, "verblist.vrb"), "wb") as f:
        f.write(b"".join(records))
    with open(os.path.join(folder, "Verbnote.vrb"), "wb") as f:
        f.write(notes)


def flat_notes_dictionary(folder, megabytes, rng):
    """A notes file without a single line break, windows all along it."""
    size = megabytes << 20
    block = words(rng, 1 << 16, b"abcdefghijklmnopqrstuvwxyz ")
    with open(os.path.join(folder, "Verbnote.vrb"), "wb") as f:
        for _ in range(size // len(block)):
            f.write(block)
    step = size // 1000
    with open(os.path.join(folder, "verblist.vrb"), "wb") as f:
        f.write(b"".join(record(b"v%04d" % i, 0, 1 + i * step, 200, b"def") for i in range(1000)))


def timed(command, runs, prepare=None):
    times = []
    for _ in range(runs):
        if prepare:
            prepare()
        begin = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - begin)
        if done.returncode not in (0, 1):
            sys.exit(f"{' '.join(command)}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--verbtool", default="build/verbtool")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--formats", default="tsv,json,csv,lift,html", help="export formats to time")
    args = parser.parse_args()
    tool = os.path.abspath(args.verbtool)
    if not os.access(tool, os.X_OK):
        sys.exit(f"no verbtool at {tool}: build it first (cmake --build build)")
    rng = random.Random(32767)
    work = tempfile.mkdtemp(prefix="verbtool-bench-")
    try:
        big = os.path.join(work, "big")
        os.mkdir(big)
        big_dictionary(big, rng)
        files = [os.path.join(big, n) for n in ("verblist.vrb", "Verbnote.vrb")]
        size = sum(os.path.getsize(f) for f in files)
        read = timed(["cat"] + files, args.runs)
        print(f"# verbtool speed\n\n32767 entries, {size / 1e6:.1f} MB in the two files; "
              f"median of {args.runs} runs; `cat` of both files: {read * 1000:.1f} ms\n")
        print("| command | time | x cat |\n|---|---:|---:|")
        rows = [("find --text 'ab.*cd'", ["find", "--text", "ab.*cd", "--format=tsv"]),
                ("find --text -i (count)", ["find", "-i", "--text", "\u00e4\u00f6", "--count"])]
        rows += [(f"export --format={f}", ["export", f"--format={f}"]) for f in args.formats.split(",")]
        for name, command in rows:
            t = timed([tool, "-C", big] + command, args.runs)
            print(f"| {name} | {t * 1000:.1f} ms | {t / read:.1f} |")

        shuffled = os.path.join(work, "shuffled")
        os.mkdir(shuffled)
        big_dictionary(shuffled, random.Random(7), deleted_share=0.05)
        copy = os.path.join(work, "copy")

        def fresh():
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(shuffled, copy)

        for name, command in [("compact", ["compact"]), ("compact --notes", ["compact", "--notes"])]:
            t = timed([tool, "-C", copy] + command, args.runs, prepare=fresh)
            print(f"| {name} (shuffled, 5% deleted) | {t * 1000:.1f} ms | |")

        print("\n## Notes file without line breaks\n\n| size | export tsv | per MB |\n|---|---:|---:|")
        for megabytes in (2, 8, 20):
            flat = os.path.join(work, f"flat{megabytes}")
            os.mkdir(flat)
            flat_notes_dictionary(flat, megabytes, rng)
            t = timed([tool, "-C", flat, "export"], args.runs)
            print(f"| {megabytes} MB | {t * 1000:.0f} ms | {t * 1000 / megabytes:.1f} ms |")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
