#!/usr/bin/python3
"""The terminal backend, each figure beside a baseline measured in the same run:

1. Wakeups (voluntary context switches, summed over every thread) and CPU time over 10 s of
   idle: build/radiolet with its dialog open in a terminal of its own (a pty), beside a bare
   ncurses screen with the same texts blocked in getch(), over the same 10 s. The aim is zero.
2. A stack event to the redrawn text: the simulated radio's mode file replaced (as
   radiolet-radio does) until the program's redraw reaches the terminal (its first bytes on the
   pty after the switch), against the same path through the GTK backend until the X server
   reports the window's contents drawn (a Damage event). Medians of ROUNDS switches each.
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
from terminal_paths import BARE_TERMINAL, E2E_DIR, RADIOLET  # noqa: E402

sys.path.insert(0, E2E_DIR)
from processes import DEADLINE, Started, start_bus, start_xvfb  # noqa: E402

IDLE_SECONDS = 10.0
ROUNDS = 40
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


def terminal_rounds(env, sim):
    program = Pty([RADIOLET], env)
    times = []
    try:
        program.read_until(lambda out: b"Disable" in out, "radiolet's dialog")
        for i in range(ROUNDS):
            mode = 0 if i % 2 == 0 else 2
            program.output = b""
            start = time.monotonic_ns()
            set_mode(sim, mode)
            times.append((program.first_bytes() - start) / 1e3)
            # The round ends once the whole redraw (the button's new word, drawn last) is in.
            program.read_until(lambda out: TEXTS[mode] in out, f"round {i}: the redraw")
    finally:
        program.stop()
    return times


def gtk_rounds(env, sim, tmp):
    from Xlib import X, display
    from Xlib.ext import damage

    started = []
    times = []
    try:
        xvfb, name = start_xvfb(env)
        started.append(xvfb)
        bus, address = start_bus(env, tmp, "session bus")
        started.append(bus)
        genv = dict(env, DISPLAY=name, DBUS_SESSION_BUS_ADDRESS=address, GDK_BACKEND="x11", GDK_GL="disable",
                    NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory")
        x = display.Display(name)
        root = x.screen().root
        root.change_attributes(event_mask=X.SubstructureNotifyMask)
        x.sync()
        program = Started("radiolet", [RADIOLET], genv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        started.append(program)
        window = None
        end = time.monotonic() + DEADLINE

        def next_event():
            while not x.pending_events():
                left = end - time.monotonic()
                ready, _, _ = select.select([x.fileno()], [], [], max(left, 0))
                if not ready:
                    fail("the GTK window did not answer in time")
                x.pending_events()  # reads what arrived
            return x.next_event()

        while window is None:
            event = next_event()
            if event.type == X.MapNotify and event.window.get_wm_name() == "Radiolet":
                window = event.window
        # The extension answers only a client that has told it its version first.
        x.damage_query_version()
        watch = window.damage_create(damage.DamageReportNonEmpty)
        x.sync()
        damage_code = x.extension_event.DamageNotify
        # The first frame: the window drawn once.
        while next_event().type != damage_code:
            pass
        for i in range(ROUNDS):
            mode = 0 if i % 2 == 0 else 2
            end = time.monotonic() + DEADLINE
            x.damage_subtract(watch)
            x.sync()
            while x.pending_events():
                x.next_event()
            start = time.monotonic_ns()
            set_mode(sim, mode)
            while next_event().type != damage_code:
                pass
            times.append((time.monotonic_ns() - start) / 1e3)
        x.close()
    finally:
        for s in reversed(started):
            s.stop()
    return times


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
        terminal = terminal_rounds(env, sim)
        set_mode(sim, 2)
        gtk = gtk_rounds(env, sim, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    t, g = statistics.median(terminal), statistics.median(gtk)
    print(f"stack event to redrawn text, median of {ROUNDS}: terminal {t:.0f} us, gtk {g:.0f} us, "
          f"ratio terminal/gtk {t / g:.4f}x ({g / t:.1f}x faster)")


if __name__ == "__main__":
    main()
