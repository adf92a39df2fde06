"""Small statistics helpers and number formatting for the report."""

import math
import random


def percentile(values, p):
    """Nearest-rank percentile (p in 0..100) of a non-empty list."""
    ordered = sorted(values)
    rank = max(1, math.ceil(p / 100.0 * len(ordered)))
    return ordered[rank - 1]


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
