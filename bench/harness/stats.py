"""Small statistics helpers and number formatting for the report."""

import math
import random


def percentile(values, p):
    """Nearest-rank percentile (p in 0..100) of a non-empty list."""
    ordered = sorted(values)
    rank = max(1, math.ceil(p / 100.0 * len(ordered)))
    return ordered[rank - 1]


def p99(values):
    return percentile(values, 99)


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    if n == 0:
        raise ValueError("no values")
    mid = n // 2
    return ordered[mid] if n % 2 else (ordered[mid - 1] + ordered[mid]) / 2.0


def us(ns):
    return "%.0f" % (ns / 1e3) if ns >= 10e3 else "%.1f" % (ns / 1e3)


def ms(ns):
    return "%.1f" % (ns / 1e6) if ns < 100e6 else "%.0f" % (ns / 1e6)


def growth_exponent(sizes, times):
    """Least-squares slope of log(time) against log(size)."""
    xs = [math.log(n) for n in sizes]
    ys = [math.log(max(t, 1e-9)) for t in times]
    mx = sum(xs) / len(xs)
    my = sum(ys) / len(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx == 0:
        return 0.0
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx


def nlogn_ratio(sizes, times):
    """How much faster than n log n the time grew from the smallest size to
    the largest: (t_max / t_min) / (n_max log n_max / n_min log n_min).
    At most 1 means no faster than n log n."""
    n0, n1 = sizes[0], sizes[-1]
    t0, t1 = times[0], times[-1]
    return (t1 / t0) / ((n1 * math.log(n1)) / (n0 * math.log(n0)))


def paired_median_difference(a, b, confidence=0.95, resamples=2000, seed=1):
    """median(a) - median(b) with a bootstrap interval: (difference, low,
    high).  a[i] and b[i] were measured side by side, so pairs are drawn
    together and share whatever the machine was doing."""
    if len(a) != len(b) or not a:
        raise ValueError("need pairs")
    rng = random.Random(seed)
    n = len(a)
    draws = []
    for _ in range(resamples):
        picks = [rng.randrange(n) for _ in range(n)]
        draws.append(median([a[i] for i in picks]) - median([b[i] for i in picks]))
    draws.sort()
    tail = (1.0 - confidence) / 2.0
    low = draws[int(math.floor(tail * (resamples - 1)))]
    high = draws[int(math.ceil((1.0 - tail) * (resamples - 1)))]
    return median(a) - median(b), low, high


def _interval(draws, confidence):
    draws = sorted(draws)
    tail = (1.0 - confidence) / 2.0
    last = len(draws) - 1
    return draws[int(math.floor(tail * last))], draws[int(math.ceil((1.0 - tail) * last))]


def paired_ratio(a_groups, b_groups, stat=median, confidence=0.95, resamples=1000, seed=1):
    """stat(a) / stat(b) over all pairs, with a bootstrap interval: (ratio,
    low, high).  a_groups[g][i] and b_groups[g][i] were measured one right
    after the other (one round of keys taken in turns, say), so pairs are
    drawn together, within their group, and share whatever the machine was
    doing; each group keeps its number of pairs."""
    groups = []
    for a, b in zip(a_groups, b_groups):
        n = min(len(a), len(b))
        if n:
            groups.append((a[:n], b[:n]))
    if not groups:
        raise ValueError("need pairs")
    all_a = [x for a, _ in groups for x in a]
    all_b = [x for _, b in groups for x in b]
    ratio = stat(all_a) / stat(all_b)
    rng = random.Random(seed)
    draws = []
    for _ in range(resamples):
        pa, pb = [], []
        for a, b in groups:
            picks = rng.choices(range(len(a)), k=len(a))
            pa += [a[i] for i in picks]
            pb += [b[i] for i in picks]
        draws.append(stat(pa) / max(stat(pb), 1e-12))
    low, high = _interval(draws, confidence)
    return ratio, low, high


def growth_ratio(times_small, times_large, n_small, n_large, confidence=0.95, resamples=1000, seed=1):
    """nlogn_ratio of the medians of two sizes' repeated measurements, with
    a bootstrap interval (each size's repetitions resampled on their own):
    (ratio, low, high)."""
    if not times_small or not times_large:
        raise ValueError("need times")
    scale = (n_large * math.log(n_large)) / (n_small * math.log(n_small))
    ratio = (median(times_large) / median(times_small)) / scale
    rng = random.Random(seed)
    draws = []
    for _ in range(resamples):
        s = [rng.choice(times_small) for _ in times_small]
        t = [rng.choice(times_large) for _ in times_large]
        draws.append((median(t) / median(s)) / scale)
    low, high = _interval(draws, confidence)
    return ratio, low, high


def verdict(low, high, limit):
    """A target of "at most limit" judged on an interval: "met" when all of
    it lies at or below the limit, "missed" when all of it lies above, else
    "inside the noise" (the interval straddles the limit: this run cannot
    tell)."""
    if high <= limit:
        return "met"
    if low > limit:
        return "missed"
    return "inside the noise"
