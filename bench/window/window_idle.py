#!/usr/bin/python3
"""Wakeups (voluntary context switches, summed over every thread) and CPU time (user plus
system) of an open, untouched window over 10 s: build/radiolet beside a bare GTK 3 window with
the same two widgets, both measured over the same 10 s. The aim is zero for both."""

import os
import select
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from window_bench import PROGRAMS, Session, stop  # noqa: E402

IDLE_SECONDS = 10.0
SETTLE_SECONDS = 1.0
TICKS = os.sysconf("SC_CLK_TCK")


def snapshot(pid):
    """{thread id: (voluntary switches, user+system ticks)} for every thread of pid now."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/status") as status:
                switches = next(int(l.split()[1]) for l in status if l.startswith("voluntary_ctxt_switches"))
            with open(f"/proc/{pid}/task/{tid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            threads[tid] = (switches, int(fields[11]) + int(fields[12]))
        except (FileNotFoundError, StopIteration):
            continue  # the thread ended between the listing and the read
    return threads


def idle_for(seconds, pidfds):
    """Waits the interval out; any program that ends during it fails the benchmark."""
    ready, _, _ = select.select(pidfds, [], [], seconds)
    if ready:
        raise SystemExit("a program ended while it should have been idle")


def delta(before, after):
    switches = ticks = 0
    for tid, (s, t) in after.items():
        s0, t0 = before.get(tid, (0, 0))
        switches += s - s0
        ticks += t - t0
    return switches, ticks * 1000 // TICKS


def main():
    session = Session()
    procs = []
    try:
        for name, program in PROGRAMS:
            procs.append((name, session.start(program)[0]))
        pidfds = [os.pidfd_open(p.pid) for _, p in procs]
        # Start-up's last work (font and theme loading threads) is not idling.
        idle_for(SETTLE_SECONDS, pidfds)
        before = {name: snapshot(p.pid) for name, p in procs}
        idle_for(IDLE_SECONDS, pidfds)
        after = {name: snapshot(p.pid) for name, p in procs}
        for fd in pidfds:
            os.close(fd)
    finally:
        for _, p in procs:
            stop(p)
        session.close()

    results = {name: delta(before[name], after[name]) for name, _ in procs}
    (ours, (w_ours, c_ours)), (base, (w_base, c_base)) = results.items()
    ratio = "n/a (baseline 0)" if w_base == 0 else f"{w_ours / w_base:.2f}x"
    print(f"wakeups over {IDLE_SECONDS:.0f} s idle: {ours} {w_ours}, {base} {w_base}, ratio {ratio} (aim: 0)")
    ratio = "n/a (baseline 0)" if c_base == 0 else f"{c_ours / c_base:.2f}x"
    print(f"CPU time over {IDLE_SECONDS:.0f} s idle: {ours} {c_ours} ms, {base} {c_base} ms, ratio {ratio} (aim: 0)")


if __name__ == "__main__":
    main()
