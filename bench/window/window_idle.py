#!/usr/bin/python3
"""Wakeups (voluntary context switches, summed over every thread) and CPU time (user plus
system) of an open, untouched window over 10 s: build/radiolet beside a bare GTK 3 window with
the same two widgets, both measured over the same 10 s. The aim is zero for both, so the
program is shown by its excess over the window (see idle_counts.py)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from idle_counts import idle_snapshots, report  # noqa: E402
from window_bench import PROGRAMS, Session, stop  # noqa: E402

IDLE_SECONDS = 10.0


def main():
    session = Session()
    procs = []
    try:
        for name, program in PROGRAMS:
            procs.append((name, session.start(program)[0]))
        before, after = idle_snapshots(procs, IDLE_SECONDS)
    finally:
        for _, p in procs:
            stop(p)
        session.close()

    report("", IDLE_SECONDS, tuple(name for name, _ in procs), before, after)


if __name__ == "__main__":
    main()
