#!/usr/bin/python3
"""Start-up of build/radiolet against a bare GTK 3 window with the same two widgets, centred, that
reads its font configuration on a thread of its own as Radiolet does, alternating,
medians of several runs: from the spawn to the window being mapped (as the X server tells a
client of its own) and to its first painted frame; then resident and private dirty memory once
the window has settled (first frame painted, main loop idle). On the simulated radio, and with
RADIOLET_RADIO unset on a private system bus with the BlueZ stand-in."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from paired_runs import alternating, paired  # noqa: E402
from window_bench import PROGRAMS, Session, memory_kib, stop  # noqa: E402

# Enough that the medians hold on a machine busy with other work.
RUNS = 31


def write_back(path):
    """Pages of a file written a moment ago (a program just linked) stay dirty in the page cache
    until written back, and a process mapping them counts them as its own private dirty memory:
    written back now, each program's memory is its own."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def start_once(session, program):
    """{figure: value} of one start of program: to its window mapped and its first frame (ms), its
    resident and private dirty memory once settled (KiB)."""
    proc, marks = session.start(program)
    rss, dirty = memory_kib(proc.pid)
    stop(proc)
    return {"map": marks.mapped / 1e6, "frame": marks.frame / 1e6, "rss": rss, "dirty": dirty}


def measure(radio):
    """{program name: {figure: [values]}} over RUNS alternating starts of both programs."""
    for _, program in PROGRAMS:
        write_back(program)
    session = Session(radio)
    try:
        starts = alternating(PROGRAMS, lambda program: start_once(session, program), RUNS)
    finally:
        session.close()
    return {name: {figure: [s[figure] for s in runs] for figure in runs[0]} for name, runs in starts.items()}


def report(radio, figures):
    ours, base = PROGRAMS[0][0], PROGRAMS[1][0]
    med = {name: {k: statistics.median(v) for k, v in f.items()} for name, f in figures.items()}
    o, b = med[ours], med[base]
    where = "simulated radio" if radio == "sim" else "RADIOLET_RADIO unset, BlueZ stand-in on a private system bus"
    print(f"-- {where}, medians of {RUNS}, GL disabled for both")
    for key, what in (("map", "start to window mapped"), ("frame", "start to first frame")):
        om, bm, ratios = paired(figures[ours][key], figures[base][key])
        print(f"{what}: {ours} {om:.1f} ms, {base} {bm:.1f} ms, {ratios} (aim: at most 1.03x)")
    # Resident memory counts the shared libraries' clean pages, which every other program on a desktop
    # shares: shown, but what a user pays is the private dirty memory, which has the aim.
    for key, what, aim in (("rss", "resident memory (RSS) settled", "no aim: shared pages included"),
                           ("dirty", "private dirty memory settled", "aim: at most +0.10 MB")):
        print(f"{what}: {ours} {o[key] / 1024:.2f} MB, {base} {b[key] / 1024:.2f} MB, "
              f"ratio {o[key] / b[key]:.3f}x, {(o[key] - b[key]) / 1024:+.2f} MB ({aim})")


def main():
    for radio in ("sim", "bluez"):
        report(radio, measure(radio))


if __name__ == "__main__":
    main()
