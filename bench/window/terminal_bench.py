#!/usr/bin/python3
"""The terminal backend, each figure beside a baseline measured in the same run:

1. Wakeups (voluntary context switches, summed over every thread) and CPU time over 10 s of
   idle: build/radiolet with its dialog open in a terminal of its own (a pty), beside a bare
   ncurses screen with the same texts blocked in getch(), over the same 10 s. The aim is zero.
2. Start to the first drawn screen (the button's word on the pty) and the exit after Esc (the
   key written to the pty until the process has ended), radiolet against the bare ncurses
   screen, which reads its keys the same way (keypad mode, the same ESCDELAY); alternating,
   medians of RUNS.
3. A stack event to the redrawn text: the simulated radio's mode file replaced (as
   radiolet-radio does) until the program's redraw reaches the terminal (its first bytes on the
   pty after the switch), against the same path through the GTK backend until the X server
   reports the window's contents drawn (a Damage event). Each round is one change to a program
   started for it and settled (its dialog drawn; for GTK, its first frame painted and its main
   loop idle), so that neither meets a change still being drawn: GTK paces back-to-back
   changes to its frame clock, which a single switch by a user never meets. Medians of ROUNDS.
"""

import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from idle_counts import report, snapshot  # noqa: E402
from paired_runs import paired  # noqa: E402
from terminal_paths import BARE_TERMINAL, E2E_DIR, RADIOLET  # noqa: E402

sys.path.insert(0, E2E_DIR)
from processes import DEADLINE, Started  # noqa: E402
from window_bench import Session, stop  # noqa: E402

IDLE_SECONDS = 10.0
ROUNDS = 40
RUNS = 21
TEXTS = {0: b"Enable", 2: b"Disable"}  # the button's word once the radio is off / on


def fail(what):
    raise SystemExit(f"terminal_bench: {what}")


class Pty:
    """A program on a pseudo-terminal of 80 by 24 that this script reads."""

    def __init__(self, args, env):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.proc = Started(os.path.basename(args[0]), args, dict(env, TERM="xterm-256color"), stdin=slave,
                            stdout=slave, stderr=slave)
        os.close(slave)
        self.output = b""

    def read_until(self, done, what, timeout=DEADLINE):
        end = time.monotonic() + timeout
        while not done(self.output):
            left = end - time.monotonic()
            ready, _, _ = select.select([self.master], [], [], max(left, 0))
            if not ready:
                fail(f"{what}: not within {timeout:.0f} s")
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                fail(f"{what}: the program ended")
            self.output += chunk
        return self.output

    def first_bytes(self, timeout=DEADLINE):
        """Blocks until the program writes; returns the monotonic time then."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            fail("no redraw")
        now = time.monotonic_ns()
        self.output += os.read(self.master, 65536)
        return now

    def stop(self):
        self.proc.stop()
        os.close(self.master)


def set_mode(sim, mode):
    """The simulated radio switched from outside, as radiolet-radio writes it: a new file renamed
    over the old one."""
    temp = os.path.join(sim, f".bench-{os.getpid()}")
    with open(temp, "w") as f:
        f.write(f"{mode}\n")
    os.rename(temp, os.path.join(sim, "mode"))


def idle(env):
    ours = Pty([RADIOLET], env)
    bare = Pty([BARE_TERMINAL], env)
    try:
        ours.read_until(lambda out: b"Disable" in out, "radiolet's dialog")
        bare.read_until(lambda out: b"Disable" in out, "the bare screen")
        before = {name: snapshot(p.proc.pid) for name, p in (("radiolet", ours), ("bare ncurses screen", bare))}
        # The terminals are read throughout, so that the tail of a first draw still in the pty
        # never holds a writer up; what arrives during the interval is counted and shown.
        written = {ours.master: 0, bare.master: 0}
        end = time.monotonic() + IDLE_SECONDS
        while (left := end - time.monotonic()) > 0:
            ready, _, _ = select.select(list(written), [], [], left)
            for fd in ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    fail("a program ended while it should have been idle")
                written[fd] += len(chunk)
        after = {name: snapshot(p.proc.pid) for name, p in (("radiolet", ours), ("bare ncurses screen", bare))}
    finally:
        ours.stop()
        bare.stop()
    report("terminal: ", IDLE_SECONDS, ("radiolet", "bare ncurses screen"), before, after)
    print(f"terminal: bytes written over the idle interval: radiolet {written[ours.master]}, "
          f"bare ncurses screen {written[bare.master]}")


def start_and_exit(args, env):
    """(ms from spawn to the dialog's button drawn, ms from Esc written to the process ended)."""
    started = time.monotonic_ns()
    program = Pty(args, env)
    try:
        program.read_until(lambda out: b"Disable" in out, f"{os.path.basename(args[0])}'s screen")
        drawn = time.monotonic_ns()
        pidfd = os.pidfd_open(program.proc.pid)
        try:
            sent = time.monotonic_ns()
            os.write(program.master, b"\x1b")
            # The pty is read meanwhile, so that the program's last writes never hold it up.
            while True:
                ready, _, _ = select.select([pidfd, program.master], [], [], DEADLINE)
                if not ready:
                    fail(f"{os.path.basename(args[0])} did not end after Esc")
                if pidfd in ready:
                    ended = time.monotonic_ns()
                    break
                try:
                    os.read(program.master, 65536)
                except OSError:
                    pass
        finally:
            os.close(pidfd)
    finally:
        program.stop()
    return (drawn - started) / 1e6, (ended - sent) / 1e6


def start_and_exit_report(env):
    programs = (("radiolet", [RADIOLET]), ("bare ncurses screen", [BARE_TERMINAL]))
    figures = {name: ([], []) for name, _ in programs}
    for _, args in programs:
        start_and_exit(args, env)  # not counted: cold caches
    for run in range(RUNS):
        for name, args in programs if run % 2 == 0 else tuple(reversed(programs)):
            for values, value in zip(figures[name], start_and_exit(args, env)):
                values.append(value)
    ours, bare = programs[0][0], programs[1][0]
    o, b = figures[ours], figures[bare]
    for index, what, aim in ((0, "start to first drawn screen", "2"), (1, "exit after Esc", "1.15")):
        om, bm, ratios = paired(o[index], b[index])
        print(f"terminal: {what}, medians of {RUNS}: {ours} {om:.2f} ms, {bare} {bm:.2f} ms, {ratios} "
              f"(aim: at most {aim}x)")


def terminal_round(env, sim, mode):
    """us from the switch to the first redrawn bytes, in a program started for it."""
    set_mode(sim, 2 - mode)
    program = Pty([RADIOLET], env)
    try:
        program.read_until(lambda out: TEXTS[2 - mode] in out, "radiolet's dialog")
        program.output = b""
        start = time.monotonic_ns()
        set_mode(sim, mode)
        took = (program.first_bytes() - start) / 1e3
        # The round ends once the whole redraw (the button's new word, drawn last) is in.
        program.read_until(lambda out: TEXTS[mode] in out, "the redraw")
    finally:
        program.stop()
    return took


def gtk_round(session, sim, mode):
    """us from the switch to the X server's report of the window drawn again, in a program
    started for it and settled."""
    from Xlib.ext import damage

    set_mode(sim, 2 - mode)
    proc, marks = session.start(RADIOLET)
    try:
        x = session.x
        x.damage_query_version()
        watch = marks.window.damage_create(damage.DamageReportNonEmpty)
        x.damage_subtract(watch)
        x.sync()
        while x.pending_events():
            x.next_event()
        damage_code = x.extension_event.DamageNotify
        end = time.monotonic() + DEADLINE
        start = time.monotonic_ns()
        set_mode(sim, mode)
        while True:
            while not x.pending_events():
                ready, _, _ = select.select([x.fileno()], [], [], max(end - time.monotonic(), 0))
                if not ready:
                    fail("the GTK window was not drawn again in time")
                x.pending_events()  # reads what arrived
            if x.next_event().type == damage_code:
                break
        took = (time.monotonic_ns() - start) / 1e3
        x.damage_destroy(watch)
        x.sync()
    finally:
        stop(proc)
    return took


def main():
    tmp = tempfile.mkdtemp(prefix="radiolet-terminal-bench-")
    try:
        home, sim, runtime = (os.path.join(tmp, d) for d in ("home", "sim", "run"))
        for d in (home, sim, runtime):
            os.mkdir(d, 0o700)
        env = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8",
                   RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=sim)
        set_mode(sim, 2)
        idle(env)
        start_and_exit_report(env)
        terminal = [terminal_round(env, sim, i % 2 * 2) for i in range(ROUNDS)]
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    session = Session("sim")
    try:
        sim = session.env["RADIOLET_SIM_DIR"]
        gtk = [gtk_round(session, sim, i % 2 * 2) for i in range(ROUNDS)]
    finally:
        session.close()
    t, g = statistics.median(terminal), statistics.median(gtk)
    print(f"stack event to redrawn text, one change to a settled program, median of {ROUNDS}: terminal {t:.0f} us, "
          f"gtk {g:.0f} us, ratio terminal/gtk {t / g:.4f}x ({g / t:.1f}x faster)")


if __name__ == "__main__":
    main()
