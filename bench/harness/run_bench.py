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
DICT_ENTRIES = 2000      # key runs and start-up: large enough that paging never ends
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
KEY_ROWS = [
    ("Typing a character (verbed F1 field editor; vim insert; nano)", {
        "floor": (sc.floor_letter, None, []),
        "verbed": (sc.verbed_type, None, []),
        "vim": (sc.vim_typing, "new.txt", []),
        "nano": (sc.typing, "new.txt", []),
    }),
    ("Cursor right (verbed field editor; vim, nano on a text line)", {
        "floor": (sc.floor_right, None, []),
        "verbed": (sc.verbed_cursor, None, []),
        "vim": (sc.vim_cursor, "paging.txt", ["paging.txt"]),
        "nano": (sc.nano_cursor, "paging.txt", ["paging.txt"]),
    }),
    ("Next entry (verbed Enter; vim, nano PageDown)", {
        "floor": (sc.floor_enter, None, []),
        "verbed": (sc.verbed_page, None, []),
        "vim": (sc.paging, "paging.txt", ["paging.txt"]),
        "nano": (sc.paging, "paging.txt", ["paging.txt"]),
    }),
    ("Flag toggle (verbed a; vim ~ flips one letter)", {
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
        writes = [s[5] for s in self.samples if s[5] is not None]
        return {
            "lat": lat,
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


def run_row(per_prog, progs, ws, count, quiet_ms, late_ms, late_every, chunk=50):
    """All programs of a row run side by side, taking turns every chunk keys,
    so that a change of load on the machine falls on all of them alike."""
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
    pooled = {
        "keys": len(lat),
        "rounds": len(good),
        "median_ns": stats.median(lat),
        "p99_ns": stats.percentile(lat, 99),
        "round_medians": [d["median_ns"] for d in good],
        "round_p99s": [d["p99_ns"] for d in good],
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


def measure_startup(prog, ws, runs, quiet_ms):
    times = []
    rss = []
    file_name = None if prog.name == "verbed" else "dict.txt"
    for _ in range(runs):
        session, ok, elapsed = start(prog, ws, file_name, quiet_ms,
                                     [] if prog.name == "verbed" else ["dict.txt"])
        session.kill()
        if ok:
            times.append(elapsed)
            rss.append(session.hwm_kb)
    if not times:
        return {"error": "no first screen"}
    return {"median_ns": stats.median(times), "p90_ns": stats.percentile(times, 90),
            "min_ns": min(times), "runs": len(times), "hwm_kb": max(rss)}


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
    out.append("Generated by `bash bench/run.sh` on %s in %.0f s. Machine: %s, %d CPUs, Linux %s." % (
        time.strftime("%Y-%m-%d %H:%M"), elapsed_s, _cpu_model(), os.cpu_count() or 0, platform.release()))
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
               "program of a row runs side by side, taking turns every 50 keys); in brackets the "
               "lowest and highest round median.  The floor is `cat` in raw mode on the same "
               "pseudo-terminal, echoing the same key: nothing answers faster through this pty." % args.rounds)
    out.append("")
    key_table(out, key_results, names,
              lambda d: "%s / %s (%s-%s)" % (stats.us(d["median_ns"]), stats.us(d["p99_ns"]),
                                             stats.us(min(d["round_medians"])),
                                             stats.us(max(d["round_medians"]))))
    out.append("")
    out.append("Against the floor: median over median of all rounds; p99 over the p99 of the floor "
               "in the same round, round by round.")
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
            p99s = ", ".join("%.2f" % (p / fp) for p, fp in zip(d["round_p99s"], f["round_p99s"]))
            cells.append("%.2fx; p99 %s" % (d["median_ns"] / f["median_ns"], p99s))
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
    out.append("| Program | median | 90th percentile | fastest | runs | peak memory, VmHWM (kB) |")
    out.append("|---|---:|---:|---:|---:|---:|")
    for n in names[1:]:
        d = startup.get(n)
        if d is None or "error" in d:
            out.append("| %s | %s | | | | |" % (n, "n/a" if d is None else "error"))
            continue
        out.append("| %s | %s | %s | %s | %d | %d |" % (
            n, stats.ms(d["median_ns"]), stats.ms(d["p90_ns"]), stats.ms(d["min_ns"]), d["runs"],
            d["hwm_kb"]))
    out.append("")
    out.append("verbed opens a %d-entry dictionary; vim and nano open the same entries as a "
               "%d-line text file." % (DICT_ENTRIES, DICT_ENTRIES))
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


def judge(key_results, idle, startup, growth_rows):
    verdicts = []

    def ok(flag):
        return "met" if flag else "**missed**"

    for title, res in key_results:
        v, f, w = res.get("verbed"), res.get("floor"), res.get("vim")
        short = title.split(" (")[0]
        if not v or "error" in v:
            verdicts.append(("%s: measured" % short, "not measured"))
            continue
        limit = FLOOR_TARGETS.get(short)
        if limit and f and "error" not in f:
            ratio = v["median_ns"] / f["median_ns"]
            verdicts.append(("%s: median within %.1fx of the pty floor" % (short, limit),
                             "%s (%.2fx: %s us against %s us)" % (ok(ratio <= limit), ratio,
                                                                  stats.us(v["median_ns"]), stats.us(f["median_ns"]))))
        if v["writes_max"] is not None:
            verdicts.append(("%s: one write per key" % short, "%s (median %g, most %d)" % (
                ok(v["writes_max"] == 1 and v["writes_median"] == 1), v["writes_median"], v["writes_max"])))
        if w and "error" not in w:
            rounds_below = sum(1 for a_, b_ in zip(v["round_p99s"], w["round_p99s"]) if a_ < b_)
            verdicts.append(("%s: below vim (median; p99 round by round)" % short,
                             "%s (median %s us against %s us; p99 below vim's in %d of %d rounds)" % (
                                 ok(v["median_ns"] < w["median_ns"]), stats.us(v["median_ns"]),
                                 stats.us(w["median_ns"]), rounds_below, len(v["round_p99s"]))))
    v = idle.get("verbed")
    if v and "error" not in v:
        verdicts.append(("Zero idle CPU", "%s (%d ticks, %s ms on the CPU, %d wake-ups)" % (
            ok(v["ticks"] == 0), v["ticks"], "%.3f" % (v["cpu_ns"] / 1e6) if v["cpu_ns"] is not None else "?",
            v["wakeups"])))
    v, w = startup.get("verbed"), startup.get("vim")
    if v and w and "error" not in v and "error" not in w:
        verdicts.append(("Start-up under vim's", "%s (%s ms against %s ms)" % (
            ok(v["median_ns"] < w["median_ns"]), stats.ms(v["median_ns"]), stats.ms(w["median_ns"]))))
    if growth_rows and growth_rows[0]:
        # The last entry is found by the exact pass alone, and judged
        # against its twin: a hit with the same screen.  Where the search
        # costs the same, either median comes out ahead by chance; slower
        # means slower beyond the interval of the difference.  A missing
        # verb also appends (and saves) an entry, so it is reported, not
        # judged.
        for r in growth_rows[0]:
            d, low, high = r["last_vs_twin_ns"]
            verdicts.append(("Lookup of the last entry at %d entries no slower than a hit with the same screen"
                             % r["n"],
                             "%s (%s us against %s us: %+.1f us, 95%% interval %+.1f to %+.1f us; "
                             "random hits %s us; a missing verb, appended: %s us)" % (
                                 ok(low <= 0), stats.us(r["last_ns"]), stats.us(r["twin_ns"]), d / 1e3,
                                 low / 1e3, high / 1e3, stats.us(r["median_ns"]), stats.us(r["miss_ns"]))))
    if growth_rows:
        for label, rows in (("Lookup", growth_rows[0]), ("Exit pass", growth_rows[1])):
            if rows:
                sizes = [r["n"] for r in rows]
                times = [r["median_ns"] for r in rows]
                ratio = stats.nlogn_ratio(sizes, times)
                verdicts.append(("%s grows no faster than n log n" % label, "%s (n^%.2f; ratio to n log n %.3f)" % (
                    ok(ratio <= 1.0), stats.growth_exponent(sizes, times), ratio)))
    return verdicts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--verbed", required=True, help="the verbed binary")
    parser.add_argument("--verbed-version", default="?")
    parser.add_argument("--keys", type=int, default=1000, help="measured keys a row and program")
    parser.add_argument("--quiet-ms", type=float, default=5.0)
    parser.add_argument("--rounds", type=int, default=4, help="alternating rounds the keys are split into")
    parser.add_argument("--late-ms", type=float, default=50.0,
                        help="quiet period of the late-output check (0: no check)")
    parser.add_argument("--late-every", type=int, default=10, help="check every this many keys")
    parser.add_argument("--extra", action="append", default=[],
                        help="a markdown file to put into the report (other benchmarks' results)")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--lookups", type=int, default=100)
    parser.add_argument("--pass-runs", type=int, default=5)
    parser.add_argument("--skip-growth", action="store_true")
    parser.add_argument("--out", default=None, help="markdown report to write")
    args = parser.parse_args()
    args.verbed = os.path.abspath(args.verbed)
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
                              args.late_ms, args.late_every)
                for name, d in res.items():
                    per_round[title].setdefault(name, []).append(d)
                    log("round %d %-8s %-20s %s" % (
                        round_number, name, title.split(" (")[0],
                        d.get("error") or "median %s us, p99 %s us, %g bytes, writes %s" % (
                            stats.us(d["median_ns"]), stats.us(d["p99_ns"]), d["bytes_median"],
                            d["writes_median"])))
        key_results = [(title, {name: pool_rounds(rounds) for name, rounds in per_round[title].items()})
                       for title, _ in KEY_ROWS]
        log("idle: waiting %g s ..." % args.idle_seconds)
        idle = measure_idle(progs, ws, args.idle_seconds, args.quiet_ms)
        startup = {}
        for name, prog in progs.items():
            if not prog.skip_reason and name != "floor":
                startup[name] = measure_startup(prog, ws, args.startup_runs, args.quiet_ms)
                d = startup[name]
                log("%-8s start-up %s" % (name, d.get("error") or "median %s ms" % stats.ms(d["median_ns"])))
        growth_md, growth_rows = "", None
        if not args.skip_growth and not progs["verbed"].skip_reason:
            import growth
            log("growth:")
            try:
                lookup_rows = growth.measure_lookup(args.verbed, root, lookups=args.lookups,
                                                    quiet_ms=args.quiet_ms, log=log)
                pass_rows = growth.measure_exit_pass(args.verbed, root, runs=args.pass_runs,
                                                     quiet_ms=args.quiet_ms, log=log)
                growth_rows = (lookup_rows, pass_rows)
                growth_md = growth.render(lookup_rows, pass_rows)
                big = lookup_rows[-1]
                growth_md += ("\nPeak memory of verbed on the largest list (%d entries, %d rounds of three lookups): "
                              "VmHWM %d kB.  With the largest list the exit pass takes (%d entries): %d kB.\n" % (
                                  big["n"], args.lookups, big["hwm_kb"], pass_rows[-1]["n"], pass_rows[-1]["hwm_kb"]))
            except (growth.GrowthError, ProgramExited, TimeoutError) as e:
                growth_md = "Growth run failed: %s" % e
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
