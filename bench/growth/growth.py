#!/usr/bin/env python3
"""How lookup and the exit pass of verbed grow with the size of the list.

Lookup: on dictionaries of 100 to 32,000 entries, F3, the verb typed, then
Enter; the time is from Enter to the complete repaint of the entry found.
Hits, the last entry and missing verbs are measured separately.
Enter on an unchanged entry (next entry, no search) is measured on the same
list as the floor that the repaint alone costs.

Exit pass: on dictionaries of 100 to 1,363 entries (the pass holds at most
1,363), one entry deleted with F4 and then q; the time is from q to the exit
of the process.  q on an unchanged run (no pass) is the floor.

Peak memory is VmHWM from /proc/<pid>/status, the largest value seen from
start to the program's last output before it exits.  (getrusage's
ru_maxrss would include the harness: the child is a copy of it until exec.)

Runs on its own (python3 bench/growth/growth.py --verbed build/verbed) or
from bench/harness/run_bench.py, which puts its tables into the report.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # no caches in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "harness"))

import dictgen  # noqa: E402
import scenarios as sc  # noqa: E402
import stats  # noqa: E402
from pty_session import PtySession, _now  # noqa: E402

# The largest leaves room for the entries that the misses append.
LOOKUP_SIZES = (100, 1000, 10000, 32000)
PASS_SIZES = (100, 1000, 1363)


class GrowthError(Exception):
    pass


def _start(verbed, folder, quiet_ms):
    session = PtySession([verbed], folder, quiet_ms)
    last, _, _, ok = session.wait_output(session.start_ns, sc.verbed_ready, 15.0)
    if not ok:
        dump = session.screen.dump()
        session.kill()
        raise GrowthError("verbed showed no entry screen on %s:\n%s" % (folder, dump))
    return session


def _step(session, key, done, timeout_s=5.0, need_bytes=True):
    result = session.key(key, done, timeout_s, keep_screens=False, need_bytes=need_bytes)
    return result


def _lookup(session, verb, check):
    """F3, the verb, Enter; the KeyResult of Enter (complete when check holds)."""
    _step(session, sc.F3, lambda s: s.cursor_visible and (s.row, s.col) == (12, 29), 2.0, False)
    _step(session, verb.encode(), lambda s, v=verb: s.text(12)[29:29 + len(v)] == v, 2.0)
    return _step(session, sc.ENTER, check)


def measure_lookup(verbed, workdir, sizes=LOOKUP_SIZES, lookups=40, quiet_ms=5.0, log=print):
    """Per list size: hits (verbs the probe sequence finds), the last entry
    (out of the probes' reach: the exact pass finds it) and misses (verbs in
    no entry: the exact pass fails and the verb is appended as a new entry),
    each measured on its own, with Enter without a search as the floor."""
    rows = []
    rng = random.Random(42)
    for n in sizes:
        folder = tempfile.mkdtemp(prefix="lookup-%d-" % n, dir=workdir)
        # The last entry's twin: a hit whose screen is the last entry's but
        # for the verb, of the same length.  Random hits show screens that
        # change more or less than the last entry's, which moves their time
        # whatever the search costs; the twin does not.
        twin = _twin_of_last(n)
        entries = dictgen.write_dictionary(folder, n, last_twin=twin)
        session = _start(verbed, folder, quiet_ms)
        try:
            hits, last, twins, missing, not_shown = [], [], [], [], 0
            nbytes = {"hit": [], "last": [], "twin": [], "miss": []}
            first = entries[0]

            def measured(kind, verb, check):
                # Every measured lookup starts from entry 1's screen, so that
                # the three kinds paint from the same screen.
                _lookup(session, first["verb"], lambda s, v=first["verb"]: s.text(1).startswith(v + " "))
                r = _lookup(session, verb, check)
                nbytes[kind].append(r.nbytes)
                return r

            def shown(e):
                d = e["definition"][:30]
                return lambda s, v=e["verb"]: s.text(1).startswith(v + " ") and d in s.text(20)

            # Rounds of one hit, the twin and the last entry, then of one
            # hit and one miss, so that what is compared shares whatever the
            # machine is doing.  The last entry is measured before any miss
            # has appended entries behind it.
            for k in range(2 * lookups):
                e = entries[rng.randrange(0, n - 2)]
                r = measured("hit", e["verb"], shown(e))
                not_shown += 0 if r.complete else 1
                hits.append(r.latency_ns)
                if k < lookups:
                    for kind, target, into in (("twin", entries[twin], twins), ("last", entries[-1], last)):
                        r = measured(kind, target["verb"], shown(target))
                        not_shown += 0 if r.complete else 1
                        into.append(r.latency_ns)
                else:
                    verb = "zzmiss%05d" % k  # sorts after every generated verb; in no entry
                    r = measured("miss", verb, lambda s, v=verb: s.text(1).startswith(v + " "))
                    not_shown += 0 if r.complete else 1
                    missing.append(r.latency_ns)
            # Back to an early entry (a miss leaves the list's last one
            # shown, where Enter has nowhere to go).
            e = entries[0]
            _lookup(session, e["verb"], lambda s, v=e["verb"]: s.text(1).startswith(v + " "))
            paging = []
            for k in range(lookups):
                r = _step(session, sc.ENTER, None)
                paging.append(r.latency_ns)
            session.sample_hwm()
            rows.append({
                "n": n,
                "median_ns": stats.median(hits),
                "p90_ns": stats.percentile(hits, 90),
                "last_ns": stats.median(last),
                "twin_ns": stats.median(twins),
                # The last entry against its twin, lookup by lookup.
                "last_vs_twin_ns": stats.paired_median_difference(last, twins),
                "miss_ns": stats.median(missing),
                "page_ns": stats.median(paging),
                "misses": not_shown,
                "bytes": {kind: stats.median(b) for kind, b in nbytes.items()},
                "hwm_kb": session.hwm_kb,
            })
            log("  lookup n=%-6d hit %s us, last entry %s us (its twin %s us), missing verb %s us (next entry %s us)%s" % (
                n, stats.us(rows[-1]["median_ns"]), stats.us(rows[-1]["last_ns"]), stats.us(rows[-1]["twin_ns"]),
                stats.us(rows[-1]["miss_ns"]),
                stats.us(rows[-1]["page_ns"]),
                "  %d lookups did not show the entry" % not_shown if not_shown else ""))
        finally:
            # Killed rather than quit: the appended entries would start the
            # exit pass, which is measured on its own below.
            session.kill()
            shutil.rmtree(folder, ignore_errors=True)
    return rows


FIRST_LOOKUP_SIZE = 32767  # the most entries a list holds: no miss is measured here


def probes_find(verbs, index):
    """Whether the editor's probe sequence (halving steps over the sorted
    list, the last entry never probed) reaches entry index (0-based) of
    verbs, a list of verb texts: a hit needs no exact pass."""
    field = lambda v: v.encode("latin-1").ljust(24, b" ")[:24]
    target = field(verbs[index])
    count = len(verbs)
    position = count // 2
    step = max(position // 2, 1)
    passes_at_one = 0
    while True:
        position = max(min(position, count - 1), 1)
        stored = field(verbs[position - 1])
        if stored == target:
            return position - 1 == index
        trimmed = stored.rstrip(b" \0")
        if target < trimmed:
            position -= step
        elif target > trimmed:
            position += step
        step = step // 2 + 1 if step % 2 else step // 2
        if step == 1:
            passes_at_one += 1
        if passes_at_one > 3:
            return False


def _twin_of_last(n):
    """An entry for the last one to copy: a hit (the probes reach it) with a
    verb of the same length, from the middle on (so that it shares no more
    letters with entry 1's than the last entry's does)."""
    verbs = [e["verb"] for e in dictgen.make_entries(n)]
    return next(i for i in list(range(n // 2, n - 2)) + list(range(1, n // 2))
                if len(verbs[i]) == len(verbs[-1]) and probes_find(verbs, i))


def measure_first_lookup(verbed, workdir, n=FIRST_LOOKUP_SIZE, starts=20, quiet_ms=5.0, log=print):
    """The first lookup of a run, each in a fresh start of verbed on a list
    of n entries: the last entry (the probes never reach it: the exact pass
    finds it) and its twin (a hit with the same screen but for the verb),
    taking turns start by start.  F3 goes as soon as the first screen is
    complete (quiet for quiet_ms); timed from Enter until the entry is
    painted."""
    twin = _twin_of_last(n)
    template = tempfile.mkdtemp(prefix="first-%d-" % n, dir=workdir)
    entries = dictgen.write_dictionary(template, n, last_twin=twin)
    times = {"twin": [], "last": []}
    nbytes = {"twin": [], "last": []}
    not_shown = 0
    try:
        for k in range(2 * starts):
            kind = ("twin", "last")[k % 2]
            target = entries[twin] if kind == "twin" else entries[-1]
            folder = tempfile.mkdtemp(prefix="start-", dir=workdir)
            for name in ("verblist.vrb", "Verbnote.vrb"):
                shutil.copy(os.path.join(template, name), folder)
            session = _start(verbed, folder, quiet_ms)
            try:
                d = target["definition"][:30]
                r = _lookup(session, target["verb"],
                            lambda s, v=target["verb"]: s.text(1).startswith(v + " ") and d in s.text(20))
                not_shown += 0 if r.complete else 1
                times[kind].append(r.latency_ns)
                nbytes[kind].append(r.nbytes)
            finally:
                session.kill()
                shutil.rmtree(folder, ignore_errors=True)
    finally:
        shutil.rmtree(template, ignore_errors=True)
    ratio = stats.paired_ratio([times["last"]], [times["twin"]])
    row = {"n": n, "starts": starts, "twin_ns": stats.median(times["twin"]),
           "last_ns": stats.median(times["last"]), "twin_p90_ns": stats.percentile(times["twin"], 90),
           "last_p90_ns": stats.percentile(times["last"], 90), "ratio": ratio,
           "bytes": {kind: stats.median(b) for kind, b in nbytes.items()}, "not_shown": not_shown}
    log("  first lookup n=%d, %d fresh starts each: last entry %s us, its twin %s us (%.2fx, %.2f-%.2f)%s" % (
        n, starts, stats.us(row["last_ns"]), stats.us(row["twin_ns"]), ratio[0], ratio[1], ratio[2],
        "  %d lookups did not show the entry" % not_shown if not_shown else ""))
    return row


def render_first_lookup(row):
    b = row["bytes"]
    ratio, low, high = row["ratio"]
    return "\n".join([
        "### First lookup of a run (fresh starts, {:,} entries)\n".format(row["n"]),
        "Each start of verbed makes one lookup, F3, the verb, Enter, timed from Enter until the entry is "
        "painted; %d starts each, the two kinds taking turns, F3 sent as soon as the first screen is complete "
        "(quiet for 5 ms).  "
        "Last entry: out of the probes' reach, so only the exact pass finds it, which needs every verb of "
        "the list (read into an index after the first screen, before the first key).  Twin: a hit whose "
        "entry shows what the last entry shows but for a verb of the same length." % row["starts"],
        "",
        "| entries | twin, a hit (us) | p90 | last entry (us) | p90 | last / twin (95% interval) | bytes: twin / last | lookups not shown |",
        "|---:|---:|---:|---:|---:|---|---|---:|",
        "| %d | %s | %s | %s | %s | %.2fx (%.2f-%.2f) | %g / %g | %d |" % (
            row["n"], stats.us(row["twin_ns"]), stats.us(row["twin_p90_ns"]), stats.us(row["last_ns"]),
            stats.us(row["last_p90_ns"]), ratio, low, high, b["twin"], b["last"], row["not_shown"]),
        "",
    ])


# ----- in process (Google Benchmark) ---------------------------------------

LOOKUP_KINDS = [
    ("BM_Hit", "hit (index built)"),
    ("BM_HitCold", "hit before the first exact pass (probes read the file)"),
    ("BM_Last", "last entry (exact pass, index built)"),
    ("BM_FirstLast", "first exact pass of a run (builds the index)"),
    ("BM_Miss", "missing verb (both passes fail; appended)"),
]


def parse_lookup_benchmark(text):
    """Google Benchmark's JSON output of bench_verb_lookup: {kind: {entries:
    [time in ns of each repetition]}}."""
    import json
    data = json.loads(text)
    out = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        parts = b.get("run_name", b["name"]).split("/")
        kind, n = parts[0], int(parts[1])
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        out.setdefault(kind, {}).setdefault(n, []).append(b["real_time"] * scale)
    return out


def measure_lookup_in_process(binary, repetitions=5, min_time=0.1, log=print):
    """Runs bench_verb_lookup; returns parse_lookup_benchmark's result."""
    import subprocess
    argv = [binary, "--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions,
            "--benchmark_min_time=%g" % min_time]
    workdir = tempfile.mkdtemp(prefix="lookup-bench-")
    try:
        run = subprocess.run(argv, capture_output=True, text=True, cwd=workdir, timeout=1800)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    if run.returncode != 0:
        raise GrowthError("%s failed (%d): %s" % (binary, run.returncode, run.stderr.strip()[-500:]))
    result = parse_lookup_benchmark(run.stdout)
    for kind, _ in LOOKUP_KINDS:
        if kind in result:
            log("  in process %-13s %s" % (kind, ", ".join(
                "n=%d %s us" % (n, stats.us(stats.median(t))) for n, t in sorted(result[kind].items()))))
    return result


def lookup_growth(result):
    """Per kind: (smallest n, largest n, (ratio, low, high)) of nlogn_ratio."""
    out = {}
    for kind, _ in LOOKUP_KINDS:
        sizes = sorted(result.get(kind, {}))
        if len(sizes) >= 2:
            n0, n1 = sizes[0], sizes[-1]
            out[kind] = (n0, n1, stats.growth_ratio(result[kind][n0], result[kind][n1], n0, n1))
    return out


def render_in_process(result):
    if not result:
        return ""
    # Columns by rank of size: the miss's largest list is a little shorter.
    columns = max((sorted(t) for t in result.values()), key=len)
    out = ["### Lookup in process (Google Benchmark, `bench_verb_lookup`)\n",
           "The search alone, without the terminal: `FindOrAddVerb` on a list opened as the editor opens it "
           "(a real file).  Microseconds a lookup, median of the repetitions (in brackets the lowest and "
           "highest).  A missing verb is appended, so its list grows by 400 entries during the measurement "
           "and its largest size leaves room for them.",
           "",
           "| kind | %s | growth: (t ratio)/(n log n ratio), 95%% interval |" % " | ".join(
               "{:,} entries".format(n) for n in columns),
           "|---|%s---|" % ("---:|" * len(columns))]
    growth = lookup_growth(result)
    for kind, label in LOOKUP_KINDS:
        if kind not in result:
            continue
        cells = []
        for column, n in zip(columns, sorted(result[kind])):
            t = result[kind][n]
            cells.append("%s (%s-%s)%s" % (stats.us(stats.median(t)), stats.us(min(t)), stats.us(max(t)),
                                           "" if n == column else " at {:,}".format(n)))
        cells += [""] * (len(columns) - len(cells))
        g = growth.get(kind)
        gcell = "{:.4f} ({:.4f}-{:.4f}), {:,} to {:,} entries".format(g[2][0], g[2][1], g[2][2], g[0], g[1]) \
            if g else ""
        out.append("| %s | %s | %s |" % (label, " | ".join(cells), gcell))
    out.append("")
    return "\n".join(out)


def _check_pass_result(folder, n):
    with open(os.path.join(folder, "verblist.vrb"), "rb") as f:
        data = f.read()
    if len(data) != (n - 1) * 96:
        return "list has %d bytes after the pass, expected %d" % (len(data), (n - 1) * 96)
    verbs = [data[i:i + 24] for i in range(0, len(data), 96)]
    if any(v.startswith(b"~") for v in verbs):
        return "a deleted entry is still in the list"
    if verbs != sorted(verbs, key=lambda v: v.upper()):
        return "the list is not sorted after the pass"
    return None


def measure_exit_pass(verbed, workdir, sizes=PASS_SIZES, runs=5, quiet_ms=5.0, log=print):
    rows = []
    for n in sizes:
        times, floors, rss, problems = [], [], [], []
        for run in range(runs + 1):
            folder = tempfile.mkdtemp(prefix="pass-%d-" % n, dir=workdir)
            entries = dictgen.write_dictionary(folder, n, seed=run + 1)
            session = _start(verbed, folder, quiet_ms)
            try:
                modified = run < runs  # the last run quits unchanged: the floor
                if modified:
                    nxt = entries[1]["verb"]
                    r = _step(session, sc.F4, lambda s, v=nxt: s.text(1).startswith(v + " "))
                    if not r.complete:
                        problems.append("F4 did not move on to the next entry")
                sent = _now()
                session.send(b"q")
                elapsed = session.wait_exit(sent, 60.0)
                if session.exit_status != 0:
                    problems.append("exit status %s" % session.exit_status)
                if modified:
                    times.append(elapsed)
                    rss.append(session.hwm_kb)
                    problem = _check_pass_result(folder, n)
                    if problem:
                        problems.append(problem)
                else:
                    floors.append(elapsed)
            finally:
                session.kill()
                shutil.rmtree(folder, ignore_errors=True)
        rows.append({
            "n": n,
            "times": times,
            "median_ns": stats.median(times),
            "max_ns": max(times),
            "floor_ns": stats.median(floors),
            "hwm_kb": max(rss),
            "problems": sorted(set(problems)),
        })
        log("  exit pass n=%-5d median %s ms (quit without pass %s ms)%s" % (
            n, stats.ms(rows[-1]["median_ns"]), stats.ms(rows[-1]["floor_ns"]),
            ("  PROBLEM: " + "; ".join(rows[-1]["problems"])) if problems else ""))
    return rows


def _signed_us(ns):
    return ("+" if ns > 0 else "-" if ns < 0 else "") + stats.us(abs(ns))


def render(lookup_rows, pass_rows):
    out = []
    if lookup_rows:
        sizes = [r["n"] for r in lookup_rows]
        med = [r["median_ns"] for r in lookup_rows]
        search = [max(r["median_ns"] - r["page_ns"], 1.0) for r in lookup_rows]
        out.append("### Lookup (F3, verb, Enter) against list size\n")
        out.append("Medians.  Hit: a verb the probe sequence finds.  Last entry: out of the probes' "
                   "reach, found by the exact pass.  Twin: a hit whose entry shows what the last entry "
                   "shows but for a verb of the same length, measured beside it lookup by lookup; "
                   "random hits change more or fewer cells of the screen, which moves their time "
                   "whatever the search costs.  Last - twin: the difference of the medians with its "
                   "95% bootstrap interval over the pairs.  Missing verb: in no entry, so the exact "
                   "pass fails and a new entry is appended (its write included).  Each measured "
                   "lookup starts from entry 1's screen; the bytes it sent (median) are beside the "
                   "times.\n")
        out.append("| entries | hit (us) | hit p90 (us) | twin (us) | last entry (us) | last - twin (us) | missing verb (us) | next entry, no search (us) | hit's search share (us) | bytes: hit / twin / last / miss | lookups not shown |")
        out.append("|---:|---:|---:|---:|---:|---|---:|---:|---:|---|---:|")
        for r, s in zip(lookup_rows, search):
            b = r["bytes"]
            d, low, high = r["last_vs_twin_ns"]
            out.append("| %d | %s | %s | %s | %s | %s (%s to %s) | %s | %s | %s | %g / %g / %g / %g | %d |" % (
                r["n"], stats.us(r["median_ns"]), stats.us(r["p90_ns"]), stats.us(r["twin_ns"]),
                stats.us(r["last_ns"]), _signed_us(d), _signed_us(low), _signed_us(high),
                stats.us(r["miss_ns"]), stats.us(r["page_ns"]), stats.us(s), b["hit"], b["twin"], b["last"],
                b["miss"], r["misses"]))
        out.append("")
        out.append("Growth of hits: time ~ n^%.2f over %d..%d entries; (t ratio)/(n log n ratio) = %.4f "
                   "(at most 1: no faster than n log n)." % (
                       stats.growth_exponent(sizes, med), sizes[0], sizes[-1], stats.nlogn_ratio(sizes, med)))
        out.append("")
    if pass_rows:
        sizes = [r["n"] for r in pass_rows]
        med = [r["median_ns"] for r in pass_rows]
        out.append("### Exit pass (F4, then q until the process has exited) against list size\n")
        out.append("| entries | q to exit, median (ms) | max (ms) | q to exit without a pass (ms) | peak memory, VmHWM (kB) | checks |")
        out.append("|---:|---:|---:|---:|---:|---|")
        for r in pass_rows:
            out.append("| %d | %s | %s | %s | %d | %s |" % (
                r["n"], stats.ms(r["median_ns"]), stats.ms(r["max_ns"]), stats.ms(r["floor_ns"]),
                r["hwm_kb"], "; ".join(r["problems"]) or "sorted, deleted entry cut off"))
        out.append("")
        out.append("Growth: time ~ n^%.2f over %d..%d entries; (t ratio)/(n log n ratio) = %.3f." % (
            stats.growth_exponent(sizes, med), sizes[0], sizes[-1], stats.nlogn_ratio(sizes, med)))
        out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbed", required=True)
    parser.add_argument("--lookups", type=int, default=100)
    parser.add_argument("--pass-runs", type=int, default=5)
    parser.add_argument("--quiet-ms", type=float, default=5.0)
    args = parser.parse_args()
    verbed = os.path.abspath(args.verbed)
    workdir = tempfile.mkdtemp(prefix="verbed-growth-")
    try:
        lookup_rows = measure_lookup(verbed, workdir, lookups=args.lookups, quiet_ms=args.quiet_ms)
        pass_rows = measure_exit_pass(verbed, workdir, runs=args.pass_runs, quiet_ms=args.quiet_ms)
        print(render(lookup_rows, pass_rows))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
