"""Wakeups (voluntary context switches) and CPU time (user plus system) of a running program,
summed over its threads, and the lines the idle benchmarks print of them.

An idle program aims at zero, and so does its baseline: a ratio to a zero baseline means
nothing, so what is printed is the program's excess over the baseline, which zero does not
spoil, and a ratio only where the baseline is above zero. Beside it stand the same counts from
each program's start to the interval, where neither is zero, so a reader sees that the counter
reads those very threads and that a zero over the interval is a measured zero."""

import os
import select

TICKS = os.sysconf("SC_CLK_TCK")
# Start-up's last work (font and theme loading threads) is not idling: it is let pass first.
SETTLE_SECONDS = 1.0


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


def delta(before, after):
    """(switches, CPU ms) of the threads in after since before (a thread new since then counts whole)."""
    switches = ticks = 0
    for tid, (s, t) in after.items():
        s0, t0 = before.get(tid, (0, 0))
        switches += s - s0
        ticks += t - t0
    return switches, ticks * 1000 // TICKS


def compared(ours, base, unit=""):
    """The program's figure against the baseline's: the excess, and the ratio where it means something."""
    text = f"excess {ours - base:+d}{unit}"
    if base > 0:
        text += f", ratio {ours / base:.2f}x"
    return text


def report(prefix, seconds, names, before, after):
    """Prints the two idle lines; names = (program, baseline), before and after their snapshots by name
    (before taken when the idle interval began, each thread's counts since its start)."""
    ours, base = names
    start = {name: delta({}, before[name]) for name in names}
    idle = {name: delta(before[name], after[name]) for name in names}
    for what, index, unit in (("wakeups", 0, ""), ("CPU time", 1, " ms")):
        o, b = idle[ours][index], idle[base][index]
        so, sb = start[ours][index], start[base][index]
        print(f"{prefix}{what} over {seconds:.0f} s idle: {ours} {o}{unit}, {base} {b}{unit}, {compared(o, b, unit)} "
              f"(aim: 0); from start to then: {ours} {so}{unit}, {base} {sb}{unit}, {compared(so, sb, unit)}")


def idle_for(seconds, pidfds):
    """Waits the interval out; any program that ends during it fails the benchmark."""
    ready, _, _ = select.select(pidfds, [], [], seconds)
    if ready:
        raise SystemExit("a program ended while it should have been idle")


def idle_snapshots(procs, seconds):
    """(before, after): the snapshots by name of procs ((name, process) pairs), once they have
    settled and again seconds later; any that ends meanwhile fails the benchmark."""
    pidfds = [os.pidfd_open(p.pid) for _, p in procs]
    try:
        idle_for(SETTLE_SECONDS, pidfds)
        before = {name: snapshot(p.pid) for name, p in procs}
        idle_for(seconds, pidfds)
        after = {name: snapshot(p.pid) for name, p in procs}
    finally:
        for fd in pidfds:
            os.close(fd)
    return before, after
