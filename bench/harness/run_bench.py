#!/usr/bin/env python3
"""verbed next to vim and nano on one pseudo-terminal harness.

Measures, in one run: keystroke-to-screen latency against the pty floor,
terminal bytes per key (beside a simple estimate of a small update) and
writes per key, CPU used while waiting for a key, start-up to the first complete screen, and (bench/growth) how
lookup and the exit pass grow with the list.  Prints a report and writes it
as markdown.  See bench/README.md.
"""

import argparse
import gc
import os
import platform
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no caches in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "growth"))

import dictgen  # noqa: E402
import scenarios as sc  # noqa: E402
import stats  # noqa: E402
from min_update import smallest_update  # noqa: E402
from pty_session import PtySession, ProgramExited, _now  # noqa: E402

WARMUP_KEYS = 20
DICT_ENTRIES = 32767     # key runs, idle and start-up: the most entries a list holds
PAGING_LINES = 30000     # vim and nano page through this many lines


def log(*args):
    print(*args, flush=True)


class Workspace:
    """Generated data in a temporary folder; each run gets a fresh copy."""

    def __init__(self, root):
        self.root = root
        self.template = os.path.join(root, "template")
        os.makedirs(self.template)
        self.entries = dictgen.write_dictionary(self.template, DICT_ENTRIES)
        dictgen.write_text_file(os.path.join(self.template, "dict.txt"), self.entries)
        dictgen.write_paging_file(os.path.join(self.template, "paging.txt"), PAGING_LINES)
        with open(os.path.join(self.template, "toggle.txt"), "w") as f:
            for i in range(200):
                f.write(("abcdefghijklmnopqrstuvwxyz" * 3)[i % 26:i % 26 + 72] + "\n")
        self.count = 0

    def fresh(self, *names):
        self.count += 1
        folder = os.path.join(self.root, "run%04d" % self.count)
        os.makedirs(folder)
        for name in names:
            shutil.copy(os.path.join(self.template, name), folder)
        return folder


# ----- programs --------------------------------------------------------------

class Program:
    def __init__(self, name, argv_for, files, ready):
        self.name = name
        self.argv_for = argv_for    # file name (or None) -> argv
        self.files = files          # files the program needs in its folder
        self.ready = ready          # file name -> predicate on the screen
        self.skip_reason = None


def programs(verbed):
    vim = shutil.which("vim")
    nano = shutil.which("nano")
    progs = {
        "floor": Program("floor", lambda f: list(sc.FLOOR_ARGV), [], lambda f: sc.floor_ready),
        "verbed": Program("verbed", lambda f: [verbed], ["verblist.vrb", "Verbnote.vrb"],
                          lambda f: sc.verbed_ready),
        "vim": Program("vim", lambda f: [vim, "-u", "NONE", "-N"] + ([f] if f else []), [],
                       lambda f: sc.vim_ready(f)),
        "nano": Program("nano", lambda f: [nano, "--ignorercfiles"] + ([f] if f else []), [],
                        lambda f: sc.nano_ready),
    }
    if not vim:
        progs["vim"].skip_reason = "vim is not installed"
    if not nano:
        progs["nano"].skip_reason = "nano is not installed"
    if not (os.path.isfile(verbed) and os.access(verbed, os.X_OK)):
        progs["verbed"].skip_reason = "no verbed binary at %s" % verbed
    return progs


def start(prog, ws, file_name, quiet_ms, copy=()):
    folder = ws.fresh(*(list(prog.files) + list(copy)))
    session = PtySession(prog.argv_for(file_name), folder, quiet_ms)
    try:
        last, _, _, ok = session.wait_output(session.start_ns, prog.ready(file_name), 10.0)
    except ProgramExited:
        ok = False
        last = _now()
    return session, ok, last - session.start_ns


def smoke_test(prog, ws, quiet_ms):
    """Can the program show its first screen at all?  Sets skip_reason if not."""
    if prog.skip_reason:
        return
    session, ok, _ = start(prog, ws, "dict.txt" if prog.name != "verbed" else None, quiet_ms,
                           copy=["dict.txt"] if prog.name != "verbed" else [])
    dump = session.screen.dump().strip()
    session.kill()
    if not ok:
        first = "; ".join(line for line in dump.splitlines() if line.strip())[:200]
        prog.skip_reason = "%s did not show its first screen (exit %s; screen: %s)" % (
            prog.name, session.exit_status, first or "empty")


# ----- keystroke rows --------------------------------------------------------

# (row title, {program: (scenario, file to open, files to copy)})
_LIST = "{:,}-entry list".format(DICT_ENTRIES)
KEY_ROWS = [
    ("Typing a character (verbed F1 field editor on a %s; vim insert; nano)" % _LIST, {
        "floor": (sc.floor_letter, None, []),
        "verbed": (sc.verbed_type, None, []),
        "vim": (sc.vim_typing, "new.txt", []),
        "nano": (sc.typing, "new.txt", []),
    }),
    ("Cursor right (verbed field editor on a %s; vim, nano on a text line of a %d-line file)" % (
        _LIST, PAGING_LINES), {
        "floor": (sc.floor_right, None, []),
        "verbed": (sc.verbed_cursor, None, []),
        "vim": (sc.vim_cursor, "paging.txt", ["paging.txt"]),
        "nano": (sc.nano_cursor, "paging.txt", ["paging.txt"]),
    }),
    ("Next entry (verbed Enter on a %s; vim, nano PageDown in a %d-line file)" % (_LIST, PAGING_LINES), {
        "floor": (sc.floor_enter, None, []),
        "verbed": (sc.verbed_page, None, []),
        "vim": (sc.paging, "paging.txt", ["paging.txt"]),
        "nano": (sc.paging, "paging.txt", ["paging.txt"]),
    }),
    ("Flag toggle (verbed a on a %s; vim ~ flips one letter)" % _LIST, {
        "floor": (sc.floor_letter, None, []),
        "verbed": (sc.verbed_flag, None, []),
        "vim": (sc.vim_toggle, "toggle.txt", ["toggle.txt"]),
    }),
]

# How far from the floor each row of verbed may be (median against median).
FLOOR_TARGETS = {"Typing a character": 1.1, "Cursor right": 1.1, "Next entry": 1.5, "Flag toggle": 1.5}


class _RowRun:
    """One program's part of a row: its session, its key generator, samples."""

    def __init__(self, prog, ws, scenario, file_name, copy, count, quiet_ms, late_ms, late_every):
        self.prog = prog
        self.error = None
        self.samples = []
        self.incomplete = 0
        self.late = 0          # checked keys with output after their update
        self.late_checked = 0
        self.late_ms = late_ms
        self.late_every = late_every
        self.seen = 0
        self.session, ok, _ = start(prog, ws, file_name, quiet_ms, copy)
        if not ok:
            self.error = "no first screen"
            self.session.kill()
            self.steps = iter(())
        else:
            self.steps = iter(scenario(self.session, count + WARMUP_KEYS, ws.entries))

    def advance(self, keys):
        """Runs steps until keys more keys have been measured; False at the end."""
        if self.error:
            return False
        session = self.session
        target = self.seen + keys
        try:
            while self.seen < target:
                step = next(self.steps, None)
                if step is None:
                    return False
                if not step.measured:
                    session.key(step.key, step.done, step.timeout_s or 2.0, keep_screens=False,
                                need_bytes=False)
                    continue
                cpu0 = session.cpu_ns()
                writes0 = session.write_calls()
                sent = _now()
                r = session.key(step.key, step.done, step.timeout_s or 2.0)
                cpu1 = session.cpu_ns()
                writes1 = session.write_calls()
                self.seen += 1
                latency, nbytes = r.latency_ns, r.nbytes
                if self.late_ms > 0 and self.seen % self.late_every == 0:
                    # An update counts only when nothing more comes within
                    # the quiet period after it; late bytes make the key end
                    # at the last of them.
                    late_bytes, late_last = session.late_output(self.late_ms)
                    if self.seen > WARMUP_KEYS:
                        self.late_checked += 1
                        if late_bytes:
                            self.late += 1
                            latency = late_last - sent
                            nbytes += late_bytes
                if self.seen <= WARMUP_KEYS:
                    continue
                if not r.complete:
                    self.incomplete += 1
                cpu = (cpu1 - cpu0) if cpu0 is not None and cpu1 is not None else None
                writes = (writes1 - writes0) if writes0 is not None and writes1 is not None else None
                self.samples.append((latency, nbytes, smallest_update(r.before, r.after, r.attr),
                                     r.first_byte_ns or latency, cpu, writes))
        except ProgramExited:
            self.error = "%s exited during the run" % self.prog.name
            return False
        return True

    def result(self):
        self.session.kill()
        if self.error:
            return {"error": self.error}
        if not self.samples:
            return {"error": "no keys measured"}
        lat = [s[0] for s in self.samples]
        nbytes = [s[1] for s in self.samples]
        cpu = [s[4] for s in self.samples if s[4] is not None]
        if len(cpu) != len(lat):
            cpu = []  # schedstat missing for some keys: no pairs
        writes = [s[5] for s in self.samples if s[5] is not None]
        return {
            "lat": lat,
            "cpu": cpu,
            "writes_median": stats.median(writes) if writes else None,
            "writes_max": max(writes) if writes else None,
            "late": self.late,
            "late_checked": self.late_checked,
            "keys": len(self.samples),
            "median_ns": stats.median(lat),
            "p99_ns": stats.percentile(lat, 99),
            "first_median_ns": stats.median([s[3] for s in self.samples]),
            "cpu_median_ns": stats.median(cpu) if cpu else None,
            "bytes_median": stats.median(nbytes),
            "bytes_mean": sum(nbytes) / len(nbytes),
            "smallest_median": stats.median([s[2] for s in self.samples]),
            "incomplete": self.incomplete,
        }


def run_row(per_prog, progs, ws, count, quiet_ms, late_ms, late_every, chunk=1):
    """All programs of a row run side by side, taking turns every chunk keys
    (every key by default), so that a change of load on the machine falls on
    all of them alike, and the k-th keys of two programs make a pair."""
    runs = {}
    for name, (scenario, file_name, copy) in per_prog.items():
        if not progs[name].skip_reason:
            runs[name] = _RowRun(progs[name], ws, scenario, file_name, copy, count, quiet_ms, late_ms, late_every)
    gc.collect()
    gc.disable()  # the collector must not pause the harness between a key and its reply
    try:
        active = dict(runs)
        while active:
            for name in list(active):
                if not active[name].advance(chunk):
                    del active[name]
    finally:
        gc.enable()
    return {name: run.result() for name, run in runs.items()}


def pool_rounds(rounds):
    """One program's results of one row over the rounds: medians and p99 of
    all keys together, the spread of the round medians, and each round's
    own figures (for judging against the same round's floor)."""
    good = [d for d in rounds if "error" not in d]
    if not good:
        return rounds[0] if rounds else {"error": "not run"}
    lat = [x for d in good for x in d["lat"]]
    # Per round, in the order measured (empty for a failed round, so that
    # round r of one program still meets round r of another).
    pooled_rounds = {
        "round_lat": [d.get("lat", []) for d in rounds],
        "round_cpu": [d.get("cpu", []) for d in rounds],
    }
    pooled = {
        **pooled_rounds,
        "keys": len(lat),
        "rounds": len(good),
        "median_ns": stats.median(lat),
        "p99_ns": stats.percentile(lat, 99),
        "round_medians": [d["median_ns"] for d in good],
        # Aligned with the rounds: None where the round failed.
        "round_p99s": [d.get("p99_ns") for d in rounds],
        "first_median_ns": stats.median([d["first_median_ns"] for d in good]),
        "cpu_median_ns": stats.median([d["cpu_median_ns"] for d in good if d["cpu_median_ns"] is not None])
        if any(d["cpu_median_ns"] is not None for d in good) else None,
        "bytes_median": stats.median([d["bytes_median"] for d in good]),
        "smallest_median": stats.median([d["smallest_median"] for d in good]),
        "writes_median": stats.median([d["writes_median"] for d in good if d["writes_median"] is not None])
        if any(d["writes_median"] is not None for d in good) else None,
        "writes_max": max((d["writes_max"] for d in good if d["writes_max"] is not None), default=None),
        "incomplete": sum(d["incomplete"] for d in good),
        "late": sum(d["late"] for d in good),
        "late_checked": sum(d["late_checked"] for d in good),
    }
    errors = [d["error"] for d in rounds if "error" in d]
    if errors:
        pooled["round_errors"] = errors
    return pooled


# ----- idle and start-up -----------------------------------------------------

def measure_idle(progs, ws, seconds, quiet_ms):
    sessions = {}
    results = {}
    for name, prog in progs.items():
        if prog.skip_reason or name == "floor":
            continue
        file_name = None if name == "verbed" else "dict.txt"
        session, ok, _ = start(prog, ws, file_name, quiet_ms, [] if name == "verbed" else ["dict.txt"])
        if not ok:
            session.kill()
            results[name] = {"error": "no first screen"}
            continue
        session.drain(50.0)
        sessions[name] = session
    before = {n: (s.cpu_ticks(), s.cpu_ns(), s.status_field("voluntary_ctxt_switches"),
                  s.status_field("nonvoluntary_ctxt_switches"), s.total_bytes)
              for n, s in sessions.items()}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        fds = {s.fd: s for s in sessions.values()}
        r, _, _ = select.select(list(fds), [], [], max(0.0, end - time.monotonic()))
        for fd in r:
            s = fds[fd]
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            s.total_bytes += len(data)
            s.screen.feed(data)
    for n, s in sessions.items():
        ticks0, ns0, vol0, inv0, bytes0 = before[n]
        ns1 = s.cpu_ns()
        results[n] = {
            "ticks": s.cpu_ticks() - ticks0,
            "cpu_ns": (ns1 - ns0) if (ns0 is not None and ns1 is not None) else None,
            "wakeups": (s.status_field("voluntary_ctxt_switches") - vol0) +
                       (s.status_field("nonvoluntary_ctxt_switches") - inv0),
            "bytes": s.total_bytes - bytes0,
        }
        s.kill()
    return results


def measure_startups(progs, ws, runs, quiet_ms):
    """Start-up of each program, the programs taking turns run by run (so
    that run i of two programs makes a pair)."""
    times = {}
    rss = {}
    after = {}
    names = [n for n, p in progs.items() if not p.skip_reason and n != "floor"]
    for _ in range(runs):
        for name in names:
            prog = progs[name]
            file_name = None if name == "verbed" else "dict.txt"
            session, ok, elapsed = start(prog, ws, file_name, quiet_ms, [] if name == "verbed" else ["dict.txt"])
            if ok:
                # All the CPU of the start-up, what the program does after
                # its first screen before the first key included (verbed
                # reads its verbs into an index then).
                session.drain(30.0)
                cpu = session.cpu_ns()
                if cpu is not None:
                    after.setdefault(name, []).append(cpu)
            session.kill()
            times.setdefault(name, []).append(elapsed if ok else None)
            if ok:
                rss.setdefault(name, []).append(session.hwm_kb)
    results = {}
    for name in names:
        good = [t for t in times[name] if t is not None]
        if not good:
            results[name] = {"error": "no first screen"}
            continue
        results[name] = {"median_ns": stats.median(good), "p90_ns": stats.percentile(good, 90),
                         "min_ns": min(good), "runs": len(good), "hwm_kb": max(rss[name]),
                         "times": times[name],
                         "after_cpu_ns": stats.median(after[name]) if after.get(name) else None}
    return results


# ----- report ----------------------------------------------------------------

def _version(argv):
    try:
        out = subprocess.run(argv, capture_output=True, text=True, timeout=5).stdout
        return out.splitlines()[0].strip() if out else "?"
    except (OSError, subprocess.SubprocessError):
        return "?"


def _cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "?"


def _cell(d, key, fmt):
    if d is None:
        return "n/a"
    if "error" in d:
        return "error"
    return fmt(d[key])



def _ratio_text(r):
    return "?" if r is None else "%.2fx (%.2f-%.2f)" % r


def add_ratios(key_results):
    """Each program's ratios over the floor (latency and CPU per key) and
    over vim (latency), with their intervals over the pairs of keys."""
    for _, res in key_results:
        f, w = res.get("floor"), res.get("vim")
        for name, d in res.items():
            if name == "floor" or "error" in d:
                continue
            if f and "error" not in f:
                lat = stats.paired_ratio(d["round_lat"], f["round_lat"])
                cpu = None
                if any(d["round_cpu"]) and any(f["round_cpu"]):
                    cpu = stats.paired_ratio(d["round_cpu"], f["round_cpu"])
                d["vs_floor"] = (lat, cpu)
            else:
                d["vs_floor"] = (None, None)
            if name != "vim" and w and "error" not in w:
                d["vs_vim"] = stats.paired_ratio(d["round_lat"], w["round_lat"])
                d["p99_vs_vim"] = stats.paired_ratio(d["round_lat"], w["round_lat"], stat=stats.p99)


def key_table(out, key_results, names, cell, short_titles=False):
    """One row per key and one column per program; `cell` formats a result."""
    out.append("| Key | %s |" % " | ".join(names))
    out.append("|---|%s|" % "|".join("---:" for _ in names))
    for title, res in key_results:
        cells = []
        for n in names:
            d = res.get(n)
            cells.append("n/a" if d is None else "error" if "error" in d else cell(d))
        out.append("| %s | %s |" % (title.split(" (")[0] if short_titles else title, " | ".join(cells)))

def render(args, progs, key_results, idle, startup, growth_md, verdicts, elapsed_s, extra_md=""):
    names = ["floor", "verbed", "vim", "nano"]
    out = ["# verbed benchmark results", ""]
    out.append("Generated by `bash bench/run.sh`%s on %s in %.0f s. Machine: %s, %d CPUs, Linux %s." % (
        " in its quick mode (a quick look: fewer keys and runs, wider intervals)" if args.quick else "",
        time.strftime("%Y-%m-%d %H:%M"), elapsed_s, _cpu_model(), os.cpu_count() or 0, platform.release()))
    cpus = sorted(os.sched_getaffinity(0))
    out.append("Load average (1 min) at the start %.1f, at the end %.1f; the harness and the programs ran on "
               "%s." % (args.load_start, os.getloadavg()[0],
                        "all CPUs" if len(cpus) == (os.cpu_count() or 0) else "CPUs %s" % ",".join(map(str, cpus))))
    out.append("Programs: verbed %s; %s; %s." % (
        args.verbed_version, _version(["vim", "--version"]), _version(["nano", "--version"])))
    out.append("Pseudo-terminal 80x25, TERM=xterm-256color, LANG=C.UTF-8; a key's output is complete "
               "after %.0f ms without bytes (and the expected screen change shown); %d keys a row "
               "after %d warm-up keys." % (args.quiet_ms, args.keys, WARMUP_KEYS))
    out.append("")
    for name in names:
        if progs[name].skip_reason:
            out.append("**%s skipped:** %s" % (name, progs[name].skip_reason))
            out.append("")

    out.append("## 1. Keystroke to screen (microseconds)")
    out.append("")
    out.append("Median / 99th percentile of all keys of %d alternating rounds (in each round every "
               "program of a row runs side by side, taking turns every %d key(s)); in brackets the "
               "lowest and highest round median.  The floor is `cat` in raw mode on the same "
               "pseudo-terminal, echoing the same key: nothing answers faster through this pty." % (
                   args.rounds, args.turn_keys))
    out.append("")
    key_table(out, key_results, names,
              lambda d: "%s / %s (%s-%s)" % (stats.us(d["median_ns"]), stats.us(d["p99_ns"]),
                                             stats.us(min(d["round_medians"])),
                                             stats.us(max(d["round_medians"]))))
    out.append("")
    out.append("Against the floor: median over median of all rounds, with its 95%% bootstrap interval "
               "over the pairs of keys (the programs take turns every %d key(s), so the k-th keys of two "
               "programs in a round were measured next to each other); CPU time on the CPU per key "
               "(schedstat) over the floor's the same way, which moves much less with the load of the "
               "machine; p99 over the p99 of the floor in the same round, round by round." % args.turn_keys)
    out.append("")
    out.append("| Key | %s |" % " | ".join(n for n in names if n != "floor"))
    out.append("|---|%s|" % "|".join("---:" for n in names if n != "floor"))
    for title, res in key_results:
        f = res.get("floor")
        cells = []
        for n in names:
            if n == "floor":
                continue
            d = res.get(n)
            if d is None or "error" in d or f is None or "error" in f:
                cells.append("n/a" if d is None else "error" if "error" in d else "no floor")
                continue
            p99s = ", ".join("%.2f" % (p / fp) for p, fp in zip(d["round_p99s"], f["round_p99s"])
                             if p is not None and fp is not None)
            lat, cpu = d["vs_floor"]
            cells.append("%s; CPU %s; p99 %s" % (_ratio_text(lat), _ratio_text(cpu), p99s))
        out.append("| %s | %s |" % (title.split(" (")[0], " | ".join(cells)))
    out.append("")
    out.append("Where the time goes: CPU time the program used for the key (schedstat, median of the "
               "round medians) and time to the first byte of its output, in microseconds.")
    out.append("")
    key_table(out, key_results, names,
              lambda d: "CPU %s, first byte %s" % (
                  stats.us(d["cpu_median_ns"]) if d["cpu_median_ns"] is not None else "?",
                  stats.us(d["first_median_ns"])),
              short_titles=True)
    out.append("")
    out.append("## 2. Terminal output per key")
    out.append("")
    out.append("Bytes (median) and write(2) calls per key (median / most, from syscw in /proc/<pid>/io: "
               "every write-like call of the program while it handled the key).  In brackets, a simple "
               "estimate of a small update for the same change of screen (changed cells in place with "
               "plain cursor moves and SGR): it is NOT a lower bound, since a program using insert, "
               "delete or erase sequences can send fewer bytes.")
    out.append("")
    key_table(out, key_results, names,
              lambda d: "%g (%g); writes %s / %s" % (
                  d["bytes_median"], d["smallest_median"],
                  "?" if d["writes_median"] is None else "%g" % d["writes_median"],
                  "?" if d["writes_max"] is None else "%d" % d["writes_max"]))
    incomplete = [(t, n, d["incomplete"]) for t, res in key_results for n, d in res.items()
                  if d and "error" not in d and d["incomplete"]]
    if incomplete:
        out.append("")
        out.append("Keys whose expected screen change did not show within the time-out: " +
                   "; ".join("%s, %s: %d" % (n, t.split(" (")[0], k) for t, n, k in incomplete))
    out.append("")
    out.append("Late output: after every %dth key the harness waited %.0f ms more; a key with output "
               "in that time counts to its last byte.  Checked keys with late output: %s." % (
                   args.late_every, args.late_ms,
                   "; ".join("%s, %s: %d of %d" % (n, t.split(" (")[0], d["late"], d["late_checked"])
                             for t, res in key_results for n, d in res.items()
                             if d and "error" not in d) or "none checked"))
    out.append("")
    out.append("## 3. Idle cost while waiting %g s for a key" % args.idle_seconds)
    out.append("")
    out.append("| Program | CPU (clock ticks, utime+stime) | CPU (ms, schedstat) | wake-ups (context switches) | bytes written |")
    out.append("|---|---:|---:|---:|---:|")
    for n in names[1:]:
        d = idle.get(n)
        if d is None or "error" in d:
            out.append("| %s | %s | | | |" % (n, "n/a" if d is None else "error"))
            continue
        out.append("| %s | %d | %s | %d | %d |" % (
            n, d["ticks"], "%.3f" % (d["cpu_ns"] / 1e6) if d["cpu_ns"] is not None else "?",
            d["wakeups"], d["bytes"]))
    out.append("")
    out.append("## 4. Start-up to the first complete screen (ms)")
    out.append("")
    out.append("The programs take turns run by run; each run starts in a fresh folder.  CPU of the "
               "start-up: schedstat from the start until 30 ms without output after the first screen, so "
               "it includes what a program does after its first screen before the first key (verbed reads "
               "its verbs into the lookup's index then; the peak memory includes it).")
    out.append("")
    out.append("| Program | median | 90th percentile | fastest | runs | peak memory, VmHWM (kB) | CPU of the start-up (ms, median) |")
    out.append("|---|---:|---:|---:|---:|---:|---:|")
    for n in names[1:]:
        d = startup.get(n)
        if d is None or "error" in d:
            out.append("| %s | %s | | | | | |" % (n, "n/a" if d is None else "error"))
            continue
        out.append("| %s | %s | %s | %s | %d | %d | %s |" % (
            n, stats.ms(d["median_ns"]), stats.ms(d["p90_ns"]), stats.ms(d["min_ns"]), d["runs"],
            d["hwm_kb"], "?" if d["after_cpu_ns"] is None else "%.2f" % (d["after_cpu_ns"] / 1e6)))
    out.append("")
    out.append("verbed opens a {0:,}-entry dictionary; vim and nano open the same entries as a "
               "{0:,}-line text file.".format(DICT_ENTRIES))
    out.append("")
    out.append("## 5. Growth")
    out.append("")
    out.append(growth_md or "Not measured (%s)." % (progs["verbed"].skip_reason or "--skip-growth"))
    out.append("")
    if extra_md:
        out.append(extra_md)
        out.append("")
    out.append("## Targets")
    out.append("")
    out.append("| Target | Result |")
    out.append("|---|---|")
    for target, result in verdicts:
        out.append("| %s | %s |" % (target, result))
    out.append("")
    return "\n".join(out)


def _short(title):
    """A row's name with its list: "Next entry (32,767-entry list)"."""
    return "%s (%s)" % (title.split(" (")[0], _LIST)


def _judged(word):
    return "**%s**" % word if word == "missed" else word


def judge(key_results, idle, startup, growth):
    """The targets, each judged on an interval: met when all of it lies
    within the target, missed when all of it lies outside, else inside the
    noise.  growth: {"first": row, "in_process": result, "lookup": rows,
    "pass": rows}, any of them missing."""
    verdicts = []

    for title, res in key_results:
        v, f, w = res.get("verbed"), res.get("floor"), res.get("vim")
        name = title.split(" (")[0]
        short = _short(title)
        if not v or "error" in v:
            verdicts.append(("%s: measured" % short, "not measured"))
            continue
        limit = FLOOR_TARGETS.get(name)
        lat, cpu = v.get("vs_floor", (None, None))
        if limit and lat:
            ratio, low, high = lat
            verdicts.append(("%s: median within %.1fx of the pty floor" % (short, limit),
                             "%s (%.2fx, 95%% interval %.2f-%.2f; round medians %.2f-%.2fx; %s us against %s us; "
                             "CPU per key %s the floor's)" % (
                                 _judged(stats.verdict(low, high, limit)), ratio, low, high,
                                 min(v["round_medians"]) / f["median_ns"], max(v["round_medians"]) / f["median_ns"],
                                 stats.us(v["median_ns"]), stats.us(f["median_ns"]), _ratio_text(cpu))))
        if v["writes_max"] is not None:
            verdicts.append(("%s: one write per key" % short, "%s (median %g, most %d)" % (
                _judged("met" if v["writes_max"] == 1 and v["writes_median"] == 1 else "missed"),
                v["writes_median"], v["writes_max"])))
        if w and "error" not in w and v.get("vs_vim"):
            ratio, low, high = v["vs_vim"]
            median_word = stats.verdict(low, high, 1.0)
            # The tail judged like the median, on its interval over the
            # pairs of keys: a round's p99 rests on its ten slowest keys,
            # so "below in every round" flips with the load of the machine.
            p99_ratio, p99_low, p99_high = v["p99_vs_vim"]
            p99_word = stats.verdict(p99_low, p99_high, 1.0)
            pairs = [(a, b) for a, b in zip(v["round_p99s"], w["round_p99s"]) if a is not None and b is not None]
            below = sum(1 for a, b in pairs if a < b)
            words = (median_word, p99_word)
            word = "met" if words == ("met", "met") else "missed" if "missed" in words else "inside the noise"
            verdicts.append(("%s: below vim (median and p99, each on its interval)" % short,
                             "%s (median %.2fx vim's, 95%% interval %.2f-%.2f: %s; p99 %.2fx vim's, 95%% interval "
                             "%.2f-%.2f: %s; p99 below vim's in %d of %d rounds)" % (
                                 _judged(word), ratio, low, high, median_word, p99_ratio, p99_low, p99_high,
                                 p99_word, below, len(pairs))))
    v = idle.get("verbed")
    if v and "error" not in v:
        verdicts.append(("Zero idle CPU (%s)" % _LIST, "%s (%d ticks, %s ms on the CPU, %d wake-ups)" % (
            _judged("met" if v["ticks"] == 0 else "missed"), v["ticks"],
            "%.3f" % (v["cpu_ns"] / 1e6) if v["cpu_ns"] is not None else "?", v["wakeups"])))
    v, w = startup.get("verbed"), startup.get("vim")
    if v and w and "error" not in v and "error" not in w:
        pairs = [(a, b) for a, b in zip(v["times"], w["times"]) if a is not None and b is not None]
        ratio, low, high = stats.paired_ratio([[a for a, _ in pairs]], [[b for _, b in pairs]])
        verdicts.append(("Start-up under vim's ({0:,} entries; vim opens them as a text file)".format(DICT_ENTRIES),
                         "%s (%.2fx vim's, 95%% interval %.2f-%.2f; %s ms against %s ms)" % (
                             _judged(stats.verdict(low, high, 1.0)), ratio, low, high,
                             stats.ms(v["median_ns"]), stats.ms(w["median_ns"]))))
    first = growth.get("first")
    if first:
        ratio, low, high = first["ratio"]
        verdicts.append(("First lookup of a run at {0:,} entries (fresh starts): the last entry, which only "
                         "the exact pass finds, within 2x of a hit with the same screen".format(first["n"]),
                         "%s (%.2fx, 95%% interval %.2f-%.2f; %s us against %s us, %d starts each)" % (
                             _judged(stats.verdict(low, high, 2.0)), ratio, low, high, stats.us(first["last_ns"]),
                             stats.us(first["twin_ns"]), first["starts"])))
    rows = growth.get("lookup")
    if rows:
        # Once the index is built the last entry costs what a hit costs; a
        # pass over the list would show as an interval well above the margin.
        r = rows[-1]
        d, low, high = r["last_vs_twin_ns"]
        margin = 0.1 * r["twin_ns"]
        verdicts.append(("Lookup of the last entry at {0:,} entries, later in the run: within 10% of a hit with "
                         "the same screen".format(r["n"]),
                         "%s (%s us against %s us: %+.1f us, 95%% interval %+.1f to %+.1f us, margin %.1f us)" % (
                             _judged(stats.verdict(low, high, margin)), stats.us(r["last_ns"]),
                             stats.us(r["twin_ns"]), d / 1e3, low / 1e3, high / 1e3, margin / 1e3)))
    result = growth.get("in_process")
    if result:
        import growth as growth_module
        labels = dict(growth_module.LOOKUP_KINDS)
        for kind, (n0, n1, (ratio, low, high)) in growth_module.lookup_growth(result).items():
            verdicts.append(("Lookup grows no faster than n log n, in process, {0:,} to {1:,} entries: {2}".format(
                n0, n1, labels[kind]), "%s (ratio to n log n %.4f, 95%% interval %.4f-%.4f)" % (
                    _judged(stats.verdict(low, high, 1.0)), ratio, low, high)))
    rows = growth.get("pass")
    if rows and len(rows) >= 2:
        ratio, low, high = stats.growth_ratio(rows[0]["times"], rows[-1]["times"], rows[0]["n"], rows[-1]["n"])
        verdicts.append(("Exit pass grows no faster than n log n, {0:,} to {1:,} entries".format(
            rows[0]["n"], rows[-1]["n"]), "%s (ratio to n log n %.3f, 95%% interval %.3f-%.3f)" % (
                _judged(stats.verdict(low, high, 1.0)), ratio, low, high)))
    return verdicts


QUICK = {"keys": 200, "rounds": 2, "idle_seconds": 3.0, "startup_runs": 6, "lookups": 20, "pass_runs": 2,
         "first_starts": 6, "gbench_repetitions": 3, "gbench_min_time": 0.02}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbed", required=True, help="the verbed binary")
    parser.add_argument("--verbed-version", default="?")
    parser.add_argument("--quick", action="store_true",
                        help="a quick look: fewer keys, rounds, runs and lookups (%s); options given "
                             "as well win" % ", ".join("%s %g" % kv for kv in QUICK.items()))
    parser.add_argument("--keys", type=int, default=1000, help="measured keys a row and program")
    parser.add_argument("--quiet-ms", type=float, default=5.0)
    parser.add_argument("--rounds", type=int, default=4, help="alternating rounds the keys are split into")
    parser.add_argument("--turn-keys", type=int, default=1,
                        help="keys a program handles before the next one takes its turn")
    parser.add_argument("--late-ms", type=float, default=50.0,
                        help="quiet period of the late-output check (0: no check)")
    parser.add_argument("--late-every", type=int, default=10, help="check every this many keys")
    parser.add_argument("--extra", action="append", default=[],
                        help="a markdown file to put into the report (other benchmarks' results)")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--lookups", type=int, default=300)
    parser.add_argument("--first-starts", type=int, default=20,
                        help="fresh starts for each kind of first lookup")
    parser.add_argument("--pass-runs", type=int, default=5)
    parser.add_argument("--lookup-bench", default=None,
                        help="bench_verb_lookup (Google Benchmark): lookup against list size in process")
    parser.add_argument("--gbench-repetitions", type=int, default=5)
    parser.add_argument("--gbench-min-time", type=float, default=0.1)
    parser.add_argument("--skip-growth", action="store_true")
    parser.add_argument("--out", default=None, help="markdown report to write")
    args = parser.parse_args()
    if args.quick:
        given = {a.split("=")[0].lstrip("-").replace("-", "_") for a in sys.argv[1:] if a.startswith("--")}
        for key, value in QUICK.items():
            if key not in given:
                setattr(args, key, value)
    args.verbed = os.path.abspath(args.verbed)
    args.load_start = os.getloadavg()[0]
    t0 = time.monotonic()
    root = tempfile.mkdtemp(prefix="verbed-bench-")
    try:
        ws = Workspace(root)
        progs = programs(args.verbed)
        for prog in progs.values():
            smoke_test(prog, ws, args.quiet_ms)
            if prog.skip_reason:
                log("SKIP %s: %s" % (prog.name, prog.skip_reason))
        per_round = {title: {} for title, _ in KEY_ROWS}
        for round_number in range(1, args.rounds + 1):
            for title, per_prog in KEY_ROWS:
                res = run_row(per_prog, progs, ws, args.keys // args.rounds, args.quiet_ms,
                              args.late_ms, args.late_every, args.turn_keys)
                for name, d in res.items():
                    per_round[title].setdefault(name, []).append(d)
                    log("round %d %-8s %-20s %s" % (
                        round_number, name, title.split(" (")[0],
                        d.get("error") or "median %s us, p99 %s us, %g bytes, writes %s" % (
                            stats.us(d["median_ns"]), stats.us(d["p99_ns"]), d["bytes_median"],
                            d["writes_median"])))
        key_results = [(title, {name: pool_rounds(rounds) for name, rounds in per_round[title].items()})
                       for title, _ in KEY_ROWS]
        add_ratios(key_results)
        log("idle: waiting %g s ..." % args.idle_seconds)
        idle = measure_idle(progs, ws, args.idle_seconds, args.quiet_ms)
        startup = measure_startups(progs, ws, args.startup_runs, args.quiet_ms)
        for name, d in startup.items():
            log("%-8s start-up %s" % (name, d.get("error") or "median %s ms" % stats.ms(d["median_ns"])))
        growth_md, growth_rows = "", {}
        if not args.skip_growth and not progs["verbed"].skip_reason:
            import growth
            log("growth:")
            parts = []
            try:
                growth_rows["first"] = growth.measure_first_lookup(
                    args.verbed, root, starts=args.first_starts, quiet_ms=args.quiet_ms, log=log)
                parts.append(growth.render_first_lookup(growth_rows["first"]))
            except (growth.GrowthError, ProgramExited, TimeoutError) as e:
                parts.append("First lookup failed: %s\n" % e)
            if args.lookup_bench:
                try:
                    growth_rows["in_process"] = growth.measure_lookup_in_process(
                        args.lookup_bench, args.gbench_repetitions, args.gbench_min_time, log=log)
                    parts.append(growth.render_in_process(growth_rows["in_process"]))
                except (growth.GrowthError, OSError, ValueError, KeyError) as e:
                    parts.append("Lookup in process failed: %s\n" % e)
            else:
                parts.append("Lookup in process not measured (no `--lookup-bench`: needs libbenchmark-dev).\n")
            try:
                lookup_rows = growth.measure_lookup(args.verbed, root, lookups=args.lookups,
                                                    quiet_ms=args.quiet_ms, log=log)
                pass_rows = growth.measure_exit_pass(args.verbed, root, runs=args.pass_runs,
                                                     quiet_ms=args.quiet_ms, log=log)
                growth_rows["lookup"], growth_rows["pass"] = lookup_rows, pass_rows
                parts.append(growth.render(lookup_rows, pass_rows))
                big = lookup_rows[-1]
                parts.append("Peak memory of verbed on the largest list (%d entries, %d rounds of three lookups): "
                             "VmHWM %d kB.  With the largest list the exit pass takes (%d entries): %d kB.\n" % (
                                 big["n"], args.lookups, big["hwm_kb"], pass_rows[-1]["n"], pass_rows[-1]["hwm_kb"]))
            except (growth.GrowthError, ProgramExited, TimeoutError) as e:
                parts.append("Growth run failed: %s" % e)
            growth_md = "\n".join(parts)
        verdicts = judge(key_results, idle, startup, growth_rows)
        extra_md = ""
        for path in args.extra:
            try:
                with open(path) as f:
                    extra_md += f.read().rstrip() + "\n\n"
            except OSError as e:
                extra_md += "(%s could not be read: %s)\n\n" % (path, e)
        report = render(args, progs, key_results, idle, startup, growth_md, verdicts, time.monotonic() - t0,
                        extra_md.rstrip())
        print()
        print(report)
        if args.out:
            with open(args.out, "w") as f:
                f.write(report)
            log("written to %s" % args.out)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
