#!/usr/bin/env python3
"""verbtool on the largest data files: time and peak memory of each command.

A list of 32,767 entries (the most the record count holds) with a note for
most of them is generated; each command runs several times under GNU time
(`/usr/bin/time -f %M`: the peak resident set in kB of the command itself),
timed from start to exit.  Prints a markdown section for the benchmark report.

Commands measured: export (tsv, json, and csv, lift, html where verbtool
has them), check, import, and find and stats where `verbtool --help` names
them.  bench/verbtool/verbtool_bench.py measures the speeds in more detail.

    python3 bench/verbtool/large_files.py --verbtool build/verbtool [--runs 5]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "harness"))

import dictgen  # noqa: E402
import stats  # noqa: E402

ENTRIES = 32767
TIME = "/usr/bin/time"


def timed(argv, stdin_path=None, stdout_path=os.devnull, allowed=(0,)):
    """(seconds, peak kB) of one run; raises when the exit status is not
    among `allowed`."""
    with open(stdin_path or os.devnull, "rb") as stdin, open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        done = subprocess.run([TIME, "-f", "%M", "-o", "/dev/stderr"] + argv, stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, text=True)
        seconds = time.perf_counter() - start
    last = done.stderr.strip().splitlines()[-1] if done.stderr.strip() else ""
    if done.returncode not in allowed:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(argv), done.returncode, done.stderr.strip()[-300:]))
    return seconds, int(last)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbtool", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out", default=None, help="markdown file to write")
    args = parser.parse_args()
    tool = os.path.abspath(args.verbtool)
    if not os.access(TIME, os.X_OK):
        print("GNU time (%s, Debian package time) is needed" % TIME, file=sys.stderr)
        return 1
    root = tempfile.mkdtemp(prefix="verbtool-bench-")
    try:
        data = os.path.join(root, "data")
        os.makedirs(data)
        entries = dictgen.write_dictionary(data, ENTRIES)
        sizes = {name: os.path.getsize(os.path.join(data, name)) for name in ("verblist.vrb", "Verbnote.vrb")}
        export_tsv = os.path.join(root, "export.tsv")
        export_json = os.path.join(root, "export.json")
        subprocess.run([tool, "-C", data, "export"], stdout=open(export_tsv, "wb"), check=True)
        subprocess.run([tool, "-C", data, "export", "--format=json"], stdout=open(export_json, "wb"), check=True)
        target = os.path.join(root, "target")
        os.makedirs(target)
        help_text = subprocess.run([tool, "--help"], capture_output=True, text=True).stdout

        commands = [
            ("export (tsv)", lambda: timed([tool, "-C", data, "export"])),
            ("export (json)", lambda: timed([tool, "-C", data, "export", "--format=json"])),
            ("check", lambda: timed([tool, "-C", data, "check"])),
            ("import (tsv, --force)", lambda: timed([tool, "-C", target, "import", "--force", "-"], export_tsv)),
            ("import (json, --force)", lambda: timed([tool, "-C", target, "import", "--force", "-"], export_json)),
        ]
        # The commands and formats that not every verbtool has: measured
        # where `verbtool --help` names them.
        for fmt in ("csv", "lift", "html"):
            if fmt in help_text:
                commands.append(("export (%s)" % fmt, lambda f=fmt: timed([tool, "-C", data, "export", "--format=" + f])))
        if "--verb=RE" in help_text:
            verb = entries[-2]["verb"]
            commands.append(("find --verb (one verb)", lambda: timed([tool, "-C", data, "find", "--verb=^%s$" % verb])))
            commands.append(("find --text (count)", lambda: timed([tool, "-C", data, "find", "--text=ab.*cd", "--count"],
                                                                    allowed=(0, 1))))
        if "stats" in help_text.split():
            commands.append(("stats", lambda: timed([tool, "-C", data, "stats"])))

        out = ["## verbtool on the largest files", ""]
        out.append("%d entries: verblist.vrb %d bytes, Verbnote.vrb %d bytes; export as tsv %d bytes, as json "
                   "%d bytes.  Median of %d runs; peak memory is the largest resident set of the command (GNU time %%M)." % (
                       ENTRIES, sizes["verblist.vrb"], sizes["Verbnote.vrb"], os.path.getsize(export_tsv),
                       os.path.getsize(export_json), args.runs))
        out.append("")
        out.append("| command | median (ms) | slowest (ms) | entries per second | peak memory (kB) |")
        out.append("|---|---:|---:|---:|---:|")
        for name, run in commands:
            try:
                results = [run() for _ in range(args.runs)]
            except RuntimeError as e:
                out.append("| %s | failed: %s | | | |" % (name, str(e).replace("|", "/")[:120]))
                continue
            secs = [r[0] for r in results]
            med = stats.median(secs)
            out.append("| %s | %.0f | %.0f | %s | %d |" % (
                name, med * 1e3, max(secs) * 1e3, "%.0f" % (ENTRIES / med) if med > 0 else "> %d" % (ENTRIES * 100),
                max(r[1] for r in results)))
        text = "\n".join(out) + "\n"
        print(text)
        if args.out:
            with open(args.out, "w") as f:
                f.write(text)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
