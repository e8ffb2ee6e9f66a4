"""A program's times beside its baseline's, from runs that started both back to back: the ratio of
the medians, and the ratio within each run, which is spared most of the drift of a machine busy
with other work; the spread of the latter (its middle half) says how far to trust the figure."""

import statistics


def paired(ours, base):
    """(median of ours, median of base, the text of the ratios) for two lists of times, run i of
    each taken back to back."""
    o, b = statistics.median(ours), statistics.median(base)
    pairs = [a / c for a, c in zip(ours, base)]
    low, _, high = statistics.quantiles(pairs, n=4)
    return o, b, (f"ratio {o / b:.3f}x; within runs median {statistics.median(pairs):.3f}x, "
                  f"middle half {low:.3f}-{high:.3f}x")


def alternating(named, measure, runs):
    """{name: [measure(item), ...]} for the (name, item) pairs of named: one run of each not counted
    (it meets cold caches), then runs rounds in which they take turns going first, so that neither
    always meets a warmer cache."""
    for _, item in named:
        measure(item)
    times = {name: [] for name, _ in named}
    for run in range(runs):
        for name, item in named if run % 2 == 0 else tuple(reversed(named)):
            times[name].append(measure(item))
    return times
