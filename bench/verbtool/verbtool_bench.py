#!/usr/bin/env python3
"""verbtool's speed and memory as whole processes, against cat of the files.

    python3 bench/verbtool/verbtool_bench.py --verbtool build-bench/verbtool \\
        [--rounds 5] [--runs 9] [--out report.md]

One named data set for every row: dictgen-32767, the benchmark harness's
generated list (bench/harness/dictgen.py, seed 1) of 32,767 entries in
order, a third of them with a note, 3.1 MB of records and 0.5 MB of notes.
Every command of the table (and `cat` of the two files, the floor, and
`verbtool --version`, the floor of any verbtool process) runs as a fresh
process, started with posix_spawn, its output to /dev/null, the files in
the page cache.  The runs alternate: in each of --rounds rounds every
command runs once in turn, --runs times over, so that a change of load on
the machine falls on all of them alike.  A ratio is median(command) /
median(cat) over all runs, with a 95% bootstrap interval that resamples
the pairs of runs within their rounds; a target "within Nx of cat" is met
only when the whole interval lies at or below N (bench/harness/stats.py).

Two rows need other data, named in them: compact works on
dictgen-32767-shuffled (the same entries shuffled, one in twenty marked
deleted: on a sorted list compact has nothing to do), and the notes files
without a line break (flat-2MB, flat-8MB, flat-20MB: 1,000 entries, windows
all along the file) show whether the export's time grows linearly.

Peak memory is GNU time's %M (the largest resident set of the command
itself, in kB; /usr/bin/time, Debian package time), one run per command.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "harness"))

import dictgen  # noqa: E402
import stats  # noqa: E402

DATA_SET = "dictgen-32767"
ENTRIES = 32767
TIME = "/usr/bin/time"
RECORD = struct.Struct("<24shih64s")


def spawn_seconds(argv, devnull):
    """Wall time of one process from its start to its exit."""
    begin = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=[
        (os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)])
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - begin
    code = os.waitstatus_to_exitcode(status)
    if code not in (0, 1):
        raise RuntimeError("%s: exit status %d" % (" ".join(argv), code))
    return seconds


def peak_kb(argv, stdin_path=None):
    with open(stdin_path or os.devnull, "rb") as stdin:
        done = subprocess.run([TIME, "-f", "%M", "-o", "/dev/stderr"] + argv, stdin=stdin,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    last = done.stderr.strip().splitlines()[-1] if done.stderr.strip() else ""
    return int(last) if last.isdigit() else None


def shuffled_copy(source, target, seed=7, deleted_share=0.05):
    """dictgen-32767-shuffled: the same records in a random order, some marked deleted."""
    with open(os.path.join(source, "verblist.vrb"), "rb") as f:
        data = f.read()
    records = [bytearray(data[i:i + RECORD.size]) for i in range(0, len(data) - RECORD.size + 1, RECORD.size)]
    rng = random.Random(seed)
    rng.shuffle(records)
    for record in records:
        if rng.random() < deleted_share:
            record[0] = ord("~")
    os.makedirs(target)
    with open(os.path.join(target, "verblist.vrb"), "wb") as f:
        f.write(b"".join(records))
    shutil.copy(os.path.join(source, "Verbnote.vrb"), os.path.join(target, "Verbnote.vrb"))


def flat_notes(folder, megabytes, rng):
    """flat-N MB: a notes file without a line break, 1,000 windows along it."""
    size = megabytes << 20
    block = bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz ") for _ in range(1 << 16))
    os.makedirs(folder)
    with open(os.path.join(folder, "Verbnote.vrb"), "wb") as f:
        for _ in range(size // len(block)):
            f.write(block)
    step = size // 1000
    with open(os.path.join(folder, "verblist.vrb"), "wb") as f:
        f.write(b"".join(RECORD.pack(b"v%04d".ljust(24) % i, 0, 1 + i * step, 200, b"def".ljust(64))
                         for i in range(1000)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbtool", default="build-bench/verbtool")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--runs", type=int, default=9, help="runs of every command per round")
    parser.add_argument("--out", default=None, help="markdown file to write (also printed)")
    args = parser.parse_args()
    tool = os.path.abspath(args.verbtool)
    if not os.access(tool, os.X_OK):
        sys.exit("no verbtool at %s: build it first" % tool)
    help_text = subprocess.run([tool, "--help"], capture_output=True, text=True).stdout
    work = tempfile.mkdtemp(prefix="verbtool-bench-")
    devnull = os.open(os.devnull, os.O_RDWR)
    out = []
    try:
        data = os.path.join(work, DATA_SET)
        os.makedirs(data)
        dictgen.write_dictionary(data, ENTRIES)
        files = [os.path.join(data, n) for n in ("verblist.vrb", "Verbnote.vrb")]
        sizes = [os.path.getsize(f) for f in files]

        # (name, argv, target multiple of cat or None)
        rows = [("cat of both files (the floor)", ["cat"] + files, None),
                ("verbtool --version (a process that reads nothing)", [tool, "--version"], None)]
        for fmt, target in (("tsv", 3), ("csv", 3), ("json", 3), ("mdf", 3), ("lift", 6), ("html", 6)):
            if fmt in help_text:
                rows.append(("export --format=%s" % fmt, [tool, "-C", data, "export", "--format=" + fmt], target))
        rows += [("find --text 'ab.*cd' --count", [tool, "-C", data, "find", "--text=ab.*cd", "--count"], 3),
                 ("find --text 'ab.*cd' --format=tsv", [tool, "-C", data, "find", "--text=ab.*cd", "--format=tsv"], 3),
                 ("find -i --text 'äö' --count", [tool, "-C", data, "find", "-i", "--text=\u00e4\u00f6", "--count"], 3),
                 ("stats", [tool, "-C", data, "stats"], 3),
                 ("check", [tool, "-C", data, "check"], 3)]

        times = [[[] for _ in range(args.rounds)] for _ in rows]
        for r in range(args.rounds):
            for _ in range(args.runs):
                for i, (_, argv, _) in enumerate(rows):
                    times[i][r].append(spawn_seconds(argv, devnull))
        cat = times[0]
        all_cat = [t for group in cat for t in group]

        out.append("## verbtool against cat (%s)" % DATA_SET)
        out.append("")
        out.append("Data set %s: %d entries, verblist.vrb %d bytes, Verbnote.vrb %d bytes.  %d rounds of %d runs, "
                   "every command in turn; ratio of the medians to cat's, 95%% interval over the pairs of runs "
                   "(resampled within their rounds)." % (DATA_SET, ENTRIES, sizes[0], sizes[1], args.rounds, args.runs))
        out.append("")
        out.append("| command (%s) | median ms | x cat | 95%% interval | target | verdict | peak kB |" % DATA_SET)
        out.append("|---|---:|---:|---|---:|---|---:|")
        for i, (name, argv, target) in enumerate(rows):
            flat = [t for group in times[i] for t in group]
            med = stats.median(flat)
            if i == 0:
                ratio_text, interval, verdict_text = "1", "", ""
            else:
                ratio, low, high = stats.paired_ratio(times[i], cat)
                ratio_text, interval = "%.2f" % ratio, "%.2f to %.2f" % (low, high)
                verdict_text = stats.verdict(low, high, target) if target else ""
            peak = peak_kb(argv) if os.access(TIME, os.X_OK) else None
            out.append("| %s | %.2f | %s | %s | %s | %s | %s |" % (
                name, med * 1e3, ratio_text, interval, "%dx" % target if target else "", verdict_text,
                peak if peak is not None else "n/a"))
        spread = (max(all_cat) - min(all_cat)) / stats.median(all_cat)
        out.append("")
        out.append("cat's own runs spread over %.0f%% of its median (slowest %.2f ms, fastest %.2f ms): the "
                   "noise of the machine." % (spread * 100, max(all_cat) * 1e3, min(all_cat) * 1e3))

        # Commands that write, and the rows on other data, timed the same way
        # but judged against no target.
        export_tsv = os.path.join(work, "export.tsv")
        export_json = os.path.join(work, "export.json")
        subprocess.run([tool, "-C", data, "export"], stdout=open(export_tsv, "wb"), check=True)
        subprocess.run([tool, "-C", data, "export", "--format=json"], stdout=open(export_json, "wb"), check=True)
        target_folder = os.path.join(work, "import-target")
        os.makedirs(target_folder)
        shuffled = os.path.join(work, DATA_SET + "-shuffled")
        shuffled_copy(data, shuffled)
        copy = os.path.join(work, "compact-copy")

        def fresh():
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(shuffled, copy)

        def timed(argv, prepare=None, stdin_path=None, runs=args.runs):
            seconds = []
            for _ in range(runs):
                if prepare:
                    prepare()
                if stdin_path:
                    begin = time.perf_counter()
                    with open(stdin_path, "rb") as stdin:
                        subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
                    seconds.append(time.perf_counter() - begin)
                else:
                    seconds.append(spawn_seconds(argv, devnull))
            return stats.median(seconds), max(seconds)

        out.append("")
        out.append("## verbtool's writers and other data")
        out.append("")
        out.append("| command | data set | median ms | slowest ms | peak kB |")
        out.append("|---|---|---:|---:|---:|")
        others = [
            ("import --force - (tsv export)", DATA_SET, [tool, "-C", target_folder, "import", "--force", "-"], None,
             export_tsv),
            ("import --force - (json export)", DATA_SET, [tool, "-C", target_folder, "import", "--force", "-"], None,
             export_json),
            ("compact", DATA_SET + "-shuffled", [tool, "-C", copy, "compact"], fresh, None),
            ("compact --notes", DATA_SET + "-shuffled", [tool, "-C", copy, "compact", "--notes"], fresh, None),
        ]
        rng = random.Random(3)
        for megabytes in (2, 8, 20):
            folder = os.path.join(work, "flat-%dMB" % megabytes)
            flat_notes(folder, megabytes, rng)
            others.append(("export (tsv)", "flat-%dMB" % megabytes, [tool, "-C", folder, "export"], None, None))
        for name, data_set, argv, prepare, stdin_path in others:
            try:
                med, slowest = timed(argv, prepare, stdin_path)
            except (RuntimeError, subprocess.CalledProcessError) as error:
                out.append("| %s | %s | failed: %s | | |" % (name, data_set, str(error).replace("|", "/")[:100]))
                continue
            if prepare:
                prepare()
            peak = peak_kb(argv, stdin_path) if os.access(TIME, os.X_OK) else None
            out.append("| %s | %s | %.1f | %.1f | %s |" % (name, data_set, med * 1e3, slowest * 1e3,
                                                          peak if peak is not None else "n/a"))
        out.append("")
        out.append("The flat rows grow linearly when their time per MB is the same.")
    finally:
        os.close(devnull)
        shutil.rmtree(work, ignore_errors=True)
    text = "\n".join(out) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
