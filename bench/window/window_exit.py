#!/usr/bin/python3
"""The exit after Esc: build/radiolet against the bare GTK window with the same two widgets, which
closes on Esc too, alternating, medians of several runs. Each program is started, left to settle
(first frame painted, main loop idle), given the keyboard focus and sent Esc through XTEST; the
figure is from the key going out to the process having ended, as its pidfd reports. On the
simulated radio, and with RADIOLET_RADIO unset on a private system bus with the BlueZ stand-in,
where the exit also closes the backend's bus connection and thread."""

import os
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from paired_runs import alternating, paired  # noqa: E402
from window_bench import PROGRAMS, Session, stop  # noqa: E402

RUNS = 21
DEADLINE = 30.0


def exit_after_escape(session, program):
    """ms from Esc to the end of one started program."""
    proc, marks = session.start(program)
    pidfd = os.pidfd_open(proc.pid)
    try:
        sent = session.press_escape(marks.window)
        ready, _, _ = select.select([pidfd], [], [], DEADLINE)
        ended = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        if not ready:
            raise SystemExit(f"{os.path.basename(program)} did not end within {DEADLINE:.0f} s of Esc")
        proc.wait()
        return (ended - sent) / 1e6
    finally:
        os.close(pidfd)
        stop(proc)


def main():
    for radio in ("sim", "bluez"):
        session = Session(radio)
        try:
            times = alternating(PROGRAMS, lambda program: exit_after_escape(session, program), RUNS)
        finally:
            session.close()
        ours, base = PROGRAMS[0][0], PROGRAMS[1][0]
        o, b, ratios = paired(times[ours], times[base])
        where = "simulated radio" if radio == "sim" else "BlueZ stand-in"
        print(f"exit after Esc ({where}, medians of {RUNS}): {ours} {o:.1f} ms, {base} {b:.1f} ms, {ratios}")


if __name__ == "__main__":
    main()
