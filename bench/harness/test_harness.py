"""Checks of the terminal model and the smallest-update count that the
benchmark figures rest on.  Run: python3 -m unittest discover bench/harness"""

import math
import os
import random
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "growth"))

import dictgen  # noqa: E402
import stats  # noqa: E402
from min_update import move_cost, smallest_update  # noqa: E402
from pyte_screen import Screen  # noqa: E402


def screen_after(*chunks, rows=25, cols=80):
    s = Screen(rows, cols)
    for c in chunks:
        s.feed(c)
    return s


class ScreenModel(unittest.TestCase):
    def test_sequences_place_text_and_cursor(self):
        cases = [
            # (output, row, expected row text, cursor)
            (b"\x1b[2;5Hab", 1, "    ab", (1, 6)),
            (b"\x1b[3;1Hxyz\x1b[2D\x1b[K", 2, "x", (2, 1)),
            (b"\x1b[1;1Habcdef\x1b[1;3H\x1b[2P", 0, "abef", (0, 2)),
            (b"\x1b[1;1Habcdef\x1b[1;3H\x1b[2@", 0, "ab  cdef", (0, 2)),
            (b"\x1b[1;1Habcdef\x1b[1;2H\x1b[3X", 0, "a   ef", (0, 1)),
            (b"\x1b[1;1Hx\x1b[4b", 0, "xxxxx", (0, 5)),
            (b"\x1b[1;1H\xe2\x96\x84\xc3\xa4", 0, "\u2584\u00e4", (0, 2)),
            (b"\x1b[5;10H12\x1b[5;1Hab\x1b[4hZ", 4, "abZ       12", (4, 3)),
            (b"\x1b]0;title\x07\x1bPq#0\x1b\\\x1b[1;1Hok", 0, "ok", (0, 2)),
            (b"\x1b[>4;2m\x1b[?4m\x1b[1;1Hok", 0, "ok", (0, 2)),
        ]
        for output, row, text, cursor in cases:
            with self.subTest(output=output):
                s = screen_after(output)
                self.assertEqual(s.text(row).rstrip(), text)
                self.assertEqual((s.row, s.col), cursor)

    def test_sequences_split_across_reads(self):
        s = screen_after(b"\x1b[1", b"0;2", b"0Hq\xe2\x96", b"\x88")
        self.assertEqual(s.text(9)[19:21], "q\u2588")
        s = screen_after(b"\x1b[1;1Hy\x1b", b"[3", b"b\x1bP+q", b"544e\x1b", b"\\z")
        self.assertEqual(s.text(0).rstrip(), "yyyyz")

    def test_autowrap_waits_for_the_next_character(self):
        s = screen_after(b"\x1b[1;79Hab")
        self.assertEqual((s.row, s.col), (0, 79))
        s.feed(b"c")
        self.assertEqual(s.text(1)[0], "c")
        self.assertEqual((s.row, s.col), (1, 1))

    def test_scroll_region_and_line_feed_at_the_bottom(self):
        s = screen_after(b"\x1b[1;1Htop\x1b[25;1Hlast\x1b[2;24r\x1b[2;1Hone\x1b[24;1Htwo\n")
        self.assertEqual(s.text(0).rstrip(), "top")       # outside the region
        self.assertNotIn("one", s.dump())                   # scrolled out at the top
        self.assertEqual(s.text(22).rstrip(), "two")       # moved up by one
        self.assertEqual(s.text(23).rstrip(), "")
        self.assertEqual(s.text(24).rstrip(), "last")
        s.feed(b"\x1b[2;1H\x1b[L")                         # insert line pushes down
        self.assertEqual(s.text(22).rstrip(), "")
        self.assertEqual(s.text(23).rstrip(), "two")
        self.assertEqual(s.text(24).rstrip(), "last")

    def test_modes_that_the_harness_reads(self):
        s = screen_after(b"\x1b[?1049h\x1b[?1h\x1b=\x1b[?25l\x1b[1;1Halt")
        self.assertTrue(s.app_cursor_keys)
        self.assertFalse(s.cursor_visible)
        s.feed(b"\x1b[?1l\x1b[?25h")
        self.assertFalse(s.app_cursor_keys)
        self.assertTrue(s.cursor_visible)

    def test_erase_display(self):
        s = screen_after(b"\x1b[1;1Haaa\x1b[2;1Hbbb\x1b[3;1Hccc\x1b[2;2H\x1b[J")
        self.assertEqual([s.text(r).rstrip() for r in range(3)], ["aaa", "b", ""])
        s.feed(b"\x1b[2J")
        self.assertEqual(s.text(0).strip(), "")


class SmallestUpdate(unittest.TestCase):
    def test_moves(self):
        cases = [
            ((0, 0), (0, 0), 0),
            ((4, 10), (4, 0), 1),         # CR
            ((4, 10), (4, 9), 1),         # backspace
            ((4, 10), (4, 11), 3),        # ESC [ C
            ((4, 10), (5, 0), 2),         # CR LF
            ((0, 0), (20, 45), 8),        # ESC [ 21 ; 46 H
            ((3, 5), (0, 0), 3),          # ESC [ H
        ]
        for src, dst, cost in cases:
            with self.subTest(src=src, dst=dst):
                self.assertEqual(move_cost(src, dst), cost)

    def test_updates(self):
        # Cursor at the top left and hidden, as on the entry screen.
        base = b"\x1b[H\x1b[2J\x1b[2;1Hverb\x1b[4;1H(A) Strong verb: -\x1b[H\x1b[?25l"
        cases = [
            # (name, extra output after base, smallest bytes)
            ("nothing", b"", 0),
            ("one cell", b"\x1b[4;18H+", 7 + 1),                 # ESC[4;18H +
            ("cursor next to the cell", b"\x1b[4;18H+\x1b[4;19H\x1b[4;18H-", 0),
            ("two cells on two rows", b"\x1b[4;18H+\x1b[2;1HV", 2 + 1 + 7 + 1),  # CR LF V ESC[4;18H +
            ("gap cheaper to rewrite", b"\x1b[2;1HVeRb", 2 + 1 + 1 + 1),  # CR LF V e R
            ("cursor shown again", b"\x1b[?25h\x1b[2;5H", 6 + 6),       # ESC[?25h ESC[2;5H
            ("rest of the row blank", b"\x1b[4;3H\x1b[K", 6 + 3),       # ESC[4;3H ESC[K
            ("a repeated character", b"\x1b[6;1H" + b"=" * 30, 4 + 1 + 5),  # ESC[6H = ESC[29b
        ]
        for name, extra, cost in cases:
            with self.subTest(name):
                s = screen_after(base)
                before = s.snapshot()
                s.feed(extra)
                self.assertEqual(smallest_update(before, s.snapshot()), cost)

    def test_scrolled_screen_costs_a_scroll_not_a_repaint(self):
        lines = b"".join(b"\x1b[%d;1Hline %02d with some text" % (r + 1, r) for r in range(25))
        s = screen_after(lines)
        before = s.snapshot()
        s.feed(b"\x1b[25;1H\n\x1b[25;1Hline 25 with some text")
        cost = smallest_update(before, s.snapshot())
        self.assertLess(cost, 40)
        self.assertGreaterEqual(cost, len("line 25 with some text"))

    def test_attributes_count(self):
        s = screen_after(b"\x1b[H\x1b[2J")
        before = s.snapshot()
        s.feed(b"\x1b[1;1H\x1b[1mX\x1b[m")
        self.assertEqual(smallest_update(before, s.snapshot()), len("\x1b[1mX"))


class Data(unittest.TestCase):
    def test_dictionary_records(self):
        with tempfile.TemporaryDirectory() as d:
            entries = dictgen.write_dictionary(d, 300)
            with open(os.path.join(d, "verblist.vrb"), "rb") as f:
                data = f.read()
            with open(os.path.join(d, "Verbnote.vrb"), "rb") as f:
                notes = f.read()
        self.assertEqual(len(data), 300 * 96)
        verbs = [data[i:i + 24] for i in range(0, len(data), 96)]
        self.assertEqual(verbs, sorted(set(verbs)))
        for i, e in enumerate(entries):
            verb, flags, start, length, definition = dictgen.RECORD.unpack_from(data, i * 96)
            self.assertEqual(verb.rstrip(b" ").decode(), e["verb"])
            self.assertLess(len(e["verb"]), 24)
            self.assertEqual(flags & ~0x3FFF, 0)
            if start:
                self.assertTrue(notes[start - 1:start - 1 + length].startswith(b"Note on "))
                self.assertLess(start, len(notes))

    def test_the_last_entry_takes_over_its_twin(self):
        with tempfile.TemporaryDirectory() as d:
            entries = dictgen.write_dictionary(d, 300, last_twin=120)
            with open(os.path.join(d, "verblist.vrb"), "rb") as f:
                data = f.read()
            with open(os.path.join(d, "Verbnote.vrb"), "rb") as f:
                notes = f.read()
        last = dictgen.RECORD.unpack_from(data, 299 * 96)
        twin = dictgen.RECORD.unpack_from(data, 120 * 96)
        self.assertEqual(last[0].rstrip(b" ").decode(), entries[-1]["verb"])
        self.assertNotEqual(last[0], twin[0])
        self.assertEqual((last[1], last[3], last[4]), (twin[1], twin[3], twin[4]))
        if twin[2]:
            self.assertEqual(notes[last[2] - 1:last[2] - 1 + last[3]], notes[twin[2] - 1:twin[2] - 1 + twin[3]])

    def test_paired_median_difference(self):
        a = [100 + (i % 7) for i in range(60)]
        d, low, high = stats.paired_median_difference([x + 20 for x in a], a)
        self.assertEqual((d, low, high), (20, 20, 20))
        noisy = [x + (i * 37 % 11) - 5 for i, x in enumerate(a)]
        d, low, high = stats.paired_median_difference(noisy, a)
        self.assertLessEqual(low, d)
        self.assertLessEqual(d, high)
        self.assertLess(low, 0)
        self.assertGreater(high, 0)

    def test_percentile_and_growth(self):
        values = list(range(1, 101))
        self.assertEqual(stats.percentile(values, 99), 99)
        self.assertEqual(stats.percentile(values, 50), 50)
        self.assertEqual(stats.median([3, 1, 2, 4]), 2.5)
        sizes = [100, 1000, 10000]
        self.assertAlmostEqual(stats.growth_exponent(sizes, [n * 2.0 for n in sizes]), 1.0)
        self.assertLess(stats.nlogn_ratio(sizes, [5.0, 6.0, 7.0]), 1.0)
        self.assertGreater(stats.nlogn_ratio(sizes, [n * n for n in sizes]), 1.0)


class Intervals(unittest.TestCase):
    def test_paired_ratio(self):
        base = [[100 + (i * 13 % 17) for i in range(80)] for _ in range(3)]
        ratio, low, high = stats.paired_ratio([[2 * x for x in g] for g in base], base)
        self.assertEqual((ratio, low, high), (2.0, 2.0, 2.0))
        # Noise around a ratio of one: the interval holds it and is not empty.
        noisy = [[x + (i * 7 % 9) - 4 for i, x in enumerate(g)] for g in base]
        ratio, low, high = stats.paired_ratio(noisy, base)
        self.assertLess(low, 1.0)
        self.assertGreater(high, 1.0)
        self.assertLessEqual(low, ratio)
        self.assertLessEqual(ratio, high)
        # A failed round (empty) and uneven rounds pair what they can.
        ratio, _, _ = stats.paired_ratio([[], [3, 3, 3], [6]], [[1], [1, 1], [2, 9]])
        self.assertEqual(ratio, 3.0)
        with self.assertRaises(ValueError):
            stats.paired_ratio([[]], [[1]])

    def test_pairs_cancel_what_they_share(self):
        # Both programs slowed alike in the second half of a round: the pairs
        # keep the ratio's interval narrow.
        load = [1.0 if i < 100 else 3.0 for i in range(200)]
        a = [[110 * f + (i % 3) for i, f in enumerate(load)]]
        b = [[100 * f + (i % 5) for i, f in enumerate(load)]]
        _, low, high = stats.paired_ratio(a, b)
        self.assertGreater(low, 1.05)
        self.assertLess(high, 1.15)

    def test_growth_ratio(self):
        ratio, low, high = stats.growth_ratio([10, 10, 10], [1000, 1000, 1000], 100, 10000)
        self.assertAlmostEqual(ratio, 100 / (10000 * math.log(10000) / (100 * math.log(100))))
        self.assertEqual((low, high), (ratio, ratio))
        ratio, low, high = stats.growth_ratio([9, 10, 11], [900, 1000, 1100], 100, 10000)
        self.assertLess(low, ratio)
        self.assertGreater(high, ratio)

    def test_verdict(self):
        cases = [((0.9, 1.05), 1.1, "met"), ((1.0, 1.1), 1.1, "met"), ((1.05, 1.2), 1.1, "inside the noise"),
                 ((1.11, 1.3), 1.1, "missed"), ((-5.0, 2.0), 0.0, "inside the noise")]
        for (low, high), limit, word in cases:
            with self.subTest(low=low, high=high, limit=limit):
                self.assertEqual(stats.verdict(low, high, limit), word)


def _key_result(lat, p99s):
    """A pooled key row of one program: rounds of latencies, CPU alike."""
    flat = [x for r in lat for x in r]
    return {"round_lat": lat, "round_cpu": lat, "median_ns": stats.median(flat),
            "round_medians": [stats.median(r) for r in lat], "round_p99s": p99s,
            "writes_median": 1, "writes_max": 1}


class Verdicts(unittest.TestCase):
    def verdicts(self, verbed, floor, vim):
        import run_bench
        title = run_bench.KEY_ROWS[0][0]
        res = {"verbed": verbed, "floor": floor, "vim": vim}
        key_results = [(title, res)]
        run_bench.add_ratios(key_results)
        return dict(run_bench.judge(key_results, {}, {}, {}))

    def test_floor_target_judged_on_the_interval(self):
        floor = _key_result([[100 + i % 7 for i in range(100)]] * 2, [110, 110])
        vim = _key_result([[300 + i % 7 for i in range(100)]] * 2, [400, 400])
        cases = [(1.0, "met"), (1.3, "**missed**")]
        for factor, word in cases:
            with self.subTest(factor=factor):
                verbed = _key_result([[factor * x for x in r] for r in floor["round_lat"]], [120, 120])
                got = self.verdicts(verbed, floor, vim)
                target = next(v for k, v in got.items() if "within 1.1x" in k)
                self.assertTrue(target.startswith(word), target)
        # Noise of its own in each program, the medians 1.1x apart: the
        # interval straddles the limit, neither met nor missed.
        rng = random.Random(5)
        noisy = [[100 + rng.uniform(-30, 30) for _ in range(100)] for _ in range(2)]
        verbed = _key_result([[110 + rng.uniform(-30, 30) for _ in range(100)] for _ in range(2)], [120, 120])
        got = self.verdicts(verbed, _key_result(noisy, [110, 110]), vim)
        target = next(v for k, v in got.items() if "within 1.1x" in k)
        self.assertTrue(target.startswith("inside the noise"), target)

    def test_below_vim_judges_the_p99_on_its_interval(self):
        # Rounds of 100 keys whose slowest tenth is the tail: the p99 lies in
        # it, whatever the resampling draws.
        def rounds(base, tail, spread, seed):
            rng = random.Random(seed)
            return [[base + i % 7 for i in range(90)] + [tail + rng.uniform(-spread, spread) for _ in range(10)]
                    for _ in range(4)]

        floor = _key_result(rounds(100, 110, 0, 1), [110] * 4)
        vim = _key_result(rounds(300, 400, 50, 2), [400] * 4)
        # The p99s of single rounds would say "below in 4 of 4" in every case:
        # only the pooled interval tells the three apart.
        cases = [(350, 10, "met"), (400, 50, "inside the noise"), (600, 10, "**missed**")]
        for tail, spread, word in cases:
            with self.subTest(tail=tail):
                got = self.verdicts(_key_result(rounds(150, tail, spread, 3), [350] * 4), floor, vim)
                target = next(v for k, v in got.items() if "below vim" in k)
                self.assertTrue(target.startswith(word), target)


class Lookup(unittest.TestCase):
    def test_probes_find_all_but_the_entries_out_of_their_reach(self):
        import growth
        cases = [(1, []), (2, [2]), (3, [3]), (11, [10, 11]), (19, [18, 19]), (100, [100]), (259, [258, 259])]
        for n, missed in cases:
            with self.subTest(n=n):
                verbs = ["v%03d" % i for i in range(1, n + 1)]
                self.assertEqual([i + 1 for i in range(n) if not growth.probes_find(verbs, i)], missed)

    def test_parse_lookup_benchmark(self):
        import growth
        text = """{"context": {}, "benchmarks": [
          {"name": "BM_Hit/100", "run_name": "BM_Hit/100", "run_type": "iteration", "repetition_index": 0,
           "real_time": 0.25, "time_unit": "us"},
          {"name": "BM_Hit/100", "run_name": "BM_Hit/100", "run_type": "iteration", "repetition_index": 1,
           "real_time": 0.5, "time_unit": "us"},
          {"name": "BM_Hit/100_median", "run_name": "BM_Hit/100", "run_type": "aggregate",
           "real_time": 0.4, "time_unit": "us"},
          {"name": "BM_Miss/32367/iterations:400", "run_name": "BM_Miss/32367/iterations:400",
           "run_type": "iteration", "real_time": 3, "time_unit": "ms"},
          {"name": "BM_Last/10", "run_name": "BM_Last/10", "run_type": "iteration", "error_occurred": true,
           "real_time": 1, "time_unit": "ns"}]}"""
        self.assertEqual(growth.parse_lookup_benchmark(text),
                         {"BM_Hit": {100: [250.0, 500.0]}, "BM_Miss": {32367: [3e6]}})


if __name__ == "__main__":
    unittest.main()
