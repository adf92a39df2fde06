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
        verbs = [e["verb"] for e in dictgen.make_entries(n)]
        # From the middle on, so that its verb shares no more letters with
        # entry 1's than the last entry's does.
        twin = next((i for i in list(range(n // 2, n - 2)) + list(range(1, n // 2))
                     if len(verbs[i]) == len(verbs[-1])), n // 2)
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
