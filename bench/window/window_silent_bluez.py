#!/usr/bin/python3
"""Start of build/radiolet with a BlueZ that holds its name and never answers (the stand-in
stopped with SIGSTOP), against the bare GTK window started in the same session, alternating:
from the spawn to the window being mapped."""

import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from paired_runs import alternating, paired  # noqa: E402
from window_bench import PROGRAMS, Session, stop  # noqa: E402

RUNS = 15


def bluez_mock(session):
    for started in session._started:
        mock = getattr(started, "_mock", None)
        if mock is not None:
            return mock.proc
    raise SystemExit("no BlueZ stand-in in the session")


def mapped_ms(session, program):
    """From the spawn of program to its window mapped, in ms."""
    proc, marks = session.start(program)
    stop(proc)
    return marks.mapped / 1e6


def main():
    session = Session("bluez")
    try:
        mock = bluez_mock(session)
        os.kill(mock.pid, signal.SIGSTOP)
        maps = alternating(PROGRAMS, lambda program: mapped_ms(session, program), RUNS)
        os.kill(mock.pid, signal.SIGCONT)
    finally:
        session.close()
    ours, base = PROGRAMS[0][0], PROGRAMS[1][0]
    o, b, ratios = paired(maps[ours], maps[base])
    print(f"-- BlueZ holds its name and never answers, medians of {RUNS}")
    print(f"start to window mapped: {ours} {o:.1f} ms, {base} {b:.1f} ms, {ratios} (goal: at most 1.2x)")


if __name__ == "__main__":
    main()
