#!/usr/bin/python3
"""Start to first frame, and resident memory with the window open: build/radiolet against a
bare GTK 3 window with the same two widgets, alternating, medians of several runs."""

import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from window_bench import PROGRAMS, Session, resident_kib, stop  # noqa: E402

RUNS = 9


def main():
    session = Session()
    times = {name: [] for name, _ in PROGRAMS}
    memory = {name: [] for name, _ in PROGRAMS}
    try:
        for run in range(RUNS):
            # Alternate which goes first, so that neither always meets a warmer cache.
            order = PROGRAMS if run % 2 == 0 else tuple(reversed(PROGRAMS))
            for name, program in order:
                proc, frame_ns = session.start(program)
                memory[name].append(resident_kib(proc.pid))
                stop(proc)
                times[name].append(frame_ns / 1e6)
    finally:
        session.close()

    ours, base = PROGRAMS[0][0], PROGRAMS[1][0]
    t_ours, t_base = statistics.median(times[ours]), statistics.median(times[base])
    m_ours, m_base = statistics.median(memory[ours]), statistics.median(memory[base])
    print(f"start to first frame, median of {RUNS}: {ours} {t_ours:.1f} ms, {base} {t_base:.1f} ms, "
          f"ratio {t_ours / t_base:.2f}x (aim: at most 1.10x)")
    print(f"resident memory at the first frame, median of {RUNS}: {ours} {m_ours / 1024:.1f} MB, "
          f"{base} {m_base / 1024:.1f} MB, ratio {m_ours / m_base:.2f}x, "
          f"{(m_ours - m_base) / 1024:+.1f} MB (aim: at most +3 MB)")


if __name__ == "__main__":
    main()
