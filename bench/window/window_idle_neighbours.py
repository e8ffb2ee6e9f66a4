#!/usr/bin/python3
"""Wakeups and CPU time of an open, untouched window over 10 s while the folder that holds the
simulated radio's directory is busy, as a runtime folder or /tmp is: 50 files a second made and
removed beside the radio's directory (and as many beside that folder). build/radiolet beside a
bare GTK 3 window with the same two widgets, both over the same 10 s; the aim is zero for both,
so the program is shown by its excess over the window (see idle_counts.py)."""

import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from idle_counts import idle_snapshots, report  # noqa: E402
from window_bench import PROGRAMS, Session, stop  # noqa: E402

IDLE_SECONDS = 10.0
FILES_PER_SECOND = 50


def neighbours(folders, stopped):
    """Makes and removes a file in each folder, FILES_PER_SECOND times a second, until stopped."""
    period = 1.0 / FILES_PER_SECOND
    due = time.monotonic()
    count = 0
    while not stopped.wait(max(0.0, due - time.monotonic())):
        for folder in folders:
            path = os.path.join(folder, f"neighbour-{count}")
            with open(path, "w") as f:
                f.write("x")
            os.unlink(path)
        count += 1
        due += period
    return count


def main():
    session = Session()
    radio_dir = session.env["RADIOLET_SIM_DIR"]
    folders = (os.path.dirname(radio_dir), os.path.dirname(os.path.dirname(radio_dir)))
    procs = []
    stopped = threading.Event()
    churn = threading.Thread(target=neighbours, args=(folders, stopped))
    try:
        for name, program in PROGRAMS:
            procs.append((name, session.start(program)[0]))
        churn.start()
        before, after = idle_snapshots(procs, IDLE_SECONDS)
    finally:
        stopped.set()
        if churn.is_alive():
            churn.join()
        for _, p in procs:
            stop(p)
        session.close()

    print(f"beside {len(folders)} busy folders, {FILES_PER_SECOND} files a second in each:")
    report("  ", IDLE_SECONDS, tuple(name for name, _ in procs), before, after)


if __name__ == "__main__":
    main()
