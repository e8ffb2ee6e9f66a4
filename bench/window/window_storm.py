#!/usr/bin/python3
"""Whether a window keeps answering under a storm of radio changes, and how soon it is right after
the last one. 10,001 switches of the radio (the simulated radio's mode file replaced, off and discoverable by
turns, as fast as that goes; then Powered set off and on by turns on the BlueZ stand-in) with two Radiolet windows and a `radiolet-radio watch` following
it; each window is sent _NET_WM_PING every 20 ms, as a window manager does to find a frozen window,
and the longest wait for its answer is the longest turn of its main loop. Baseline, in the same run:
a bare GTK window given the same number of label changes on its standard input, set the plain way,
pinged the same way. Both windows' label texts are told by a GTK module (text_probe.c), which gives
the time from the last change to the right text on screen. Nothing passes or fails on a clock."""

import os
import select
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))

from Xlib import X, display  # noqa: E402
from Xlib.protocol import event  # noqa: E402

from bench_paths import BARE_LABELS, RADIOLET, RADIOLET_RADIO, TEXT_PROBE  # noqa: E402
from window_bench import Session, stop  # noqa: E402

SWITCHES = 10001
PING_SECONDS = 0.020
DEADLINE = 120.0
# A window whose state line has not changed for this long after the last switch has handled every
# report (there is nothing else to wait on that would tell it).
QUIET_NS = 500_000_000
OFF, ON = "Bluetooth is disabled.", "Bluetooth is enabled."


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class Texts(threading.Thread):
    """Reads a text probe's lines: the last time the label was given each text."""

    def __init__(self, fd):
        super().__init__(daemon=True)
        self.fd, self.latest = fd, (0, None)
        self.start()

    def run(self):
        data = b""
        while chunk := os.read(self.fd, 65536):
            data += chunk
            *lines, data = data.split(b"\n")
            for line in lines:
                stamp, _, text = line.decode().partition(" ")
                if text in (ON, OFF):
                    self.latest = (int(stamp), text)

    def settled_off(self, after):
        """Whether the state line says off, unchanged for QUIET_NS, with the storm over since `after`."""
        stamp, text = self.latest
        return text == OFF and now_ns() - max(stamp, after) >= QUIET_NS

    def right_after(self, mark):
        return max(0, self.latest[0] - mark)


class Pinger:
    """Pings top-level windows over its own X connection and keeps the longest wait of each."""

    def __init__(self, env):
        self.x = display.Display(env["DISPLAY"])
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.protocols = self.x.intern_atom("WM_PROTOCOLS")
        self.ping = self.x.intern_atom("_NET_WM_PING")
        self.pid_atom = self.x.intern_atom("_NET_WM_PID")
        self.x.sync()
        self.sent = {}      # (window, serial) -> time sent
        self.longest = {}   # window -> longest wait, ns
        self.serial = 0

    def window_of(self, pid, end):
        """The mapped top-level window of process pid, waiting for its map."""
        while time.monotonic() < end:
            for child in self.root.query_tree().children:
                prop = child.get_full_property(self.pid_atom, X.AnyPropertyType)
                if prop and prop.value and prop.value[0] == pid and child.get_attributes().map_state == X.IsViewable:
                    return child.id
            # Nothing yet: wait for the next window to be mapped.
            select.select([self.x.fileno()], [], [], max(0.0, end - time.monotonic()))
            while self.x.pending_events():
                self.x.next_event()
        raise SystemExit(f"no window of process {pid}")

    def send(self, windows):
        self.serial += 1
        stamp = now_ns()
        for window in windows:
            target = self.x.create_resource_object("window", window)
            message = event.ClientMessage(window=target, client_type=self.protocols,
                                          data=(32, [self.ping, self.serial, window, 0, 0]))
            target.send_event(message, event_mask=0)
            self.sent[(window, self.serial)] = stamp
        self.x.flush()

    def receive(self):
        while self.x.pending_events():
            e = self.x.next_event()
            if e.type == X.ClientMessage and e.client_type == self.protocols and e.data[1][0] == self.ping:
                key = (e.data[1][2], e.data[1][1])
                sent = self.sent.pop(key, None)
                if sent is not None:
                    self.note(key[0], now_ns() - sent)

    def note(self, window, wait):
        self.longest[window] = max(self.longest.get(window, 0), wait)

    def run(self, windows, done):
        """Pings every PING_SECONDS until done() says the storm is over and every window is right."""
        end = time.monotonic() + DEADLINE
        due = time.monotonic()
        while not done():
            if time.monotonic() > end:
                raise SystemExit("the windows were not right within the deadline")
            if time.monotonic() >= due:
                self.send(windows)
                due += PING_SECONDS
            select.select([self.x.fileno()], [], [], max(0.0, due - time.monotonic()))
            self.receive()
        # Pings never answered count as long as they went unanswered.
        left = now_ns()
        for (window, _), sent in self.sent.items():
            self.note(window, left - sent)
        self.sent.clear()


def started(program, env, pinger, extra_fds=()):
    """program started with the text probe; (process, window, Texts)."""
    r, w = os.pipe()
    env = dict(env, GTK_MODULES=TEXT_PROBE, RADIOLET_TEXT_FD=str(w))
    proc = subprocess.Popen(program, env=env, pass_fds=(w,), stdin=subprocess.PIPE if extra_fds else None,
                            stdout=subprocess.DEVNULL)
    os.close(w)
    texts = Texts(r)
    window = pinger.window_of(proc.pid, time.monotonic() + 30)
    return proc, window, texts


def sim_storm(session):
    """SWITCHES replacements of the mode file, as fast as they go, off first and last."""
    mode_file = os.path.join(session.env["RADIOLET_SIM_DIR"], "mode")
    temp = mode_file + ".bench-write"

    def switch(on):
        with open(temp, "w") as f:
            f.write("2\n" if on else "0\n")
        os.rename(temp, mode_file)
    return switch


def bluez_storm(session):
    """SWITCHES Sets of Powered on the BlueZ stand-in's adapter, sent without waiting for their answers
    (as several programs switching at once would); the last change is made once a read after them is
    answered."""
    from gi.repository import Gio, GLib
    bluez = next(s for s in session._started if hasattr(s, "switch"))

    def switch(on):
        message = Gio.DBusMessage.new_method_call("org.bluez", bluez.ADAPTER, "org.freedesktop.DBus.Properties",
                                                  "Set")
        message.set_body(GLib.Variant("(ssv)", ("org.bluez.Adapter1", "Powered", GLib.Variant("b", on))))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        bluez.connection.send_message(message, Gio.DBusSendMessageFlags.NONE)
    switch.settle = bluez.is_on
    return switch


def storm(switch, marks):
    for i in range(SWITCHES):
        switch(i % 2 == 1)
    if hasattr(switch, "settle"):
        switch.settle()
    marks["last"] = now_ns()


def feed(stdin, marks):
    """SWITCHES label changes for the bare window, off first and last."""
    lines = "".join(OFF + "\n" if i % 2 == 0 else ON + "\n" for i in range(SWITCHES))
    stdin.write(lines.encode())
    stdin.flush()
    marks["last"] = now_ns()


def measure(radio, switcher):
    session = Session(radio)
    pinger = Pinger(session.env)
    procs = []
    # As on a desktop, the accessibility bridge is on: every change of a label is also told there.
    env = {k: v for k, v in session.env.items() if k != "NO_AT_BRIDGE"}
    try:
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(launcher)
        # Radiolet: two windows and a watch on one radio, on to begin with.
        subprocess.run([RADIOLET_RADIO, "on"], env=env, check=True)
        windows = []
        texts = []
        for _ in range(2):
            proc, window, probe = started([RADIOLET], env, pinger)
            procs.append(proc)
            windows.append(window)
            texts.append(probe)
        watch = subprocess.Popen([RADIOLET_RADIO, "watch"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        procs.append(watch)
        watch.stderr.readline()  # "watching the radio": its queue is registered
        watched = []
        threading.Thread(target=lambda: watched.extend(watch.stdout), daemon=True).start()

        marks = {}
        writer = threading.Thread(target=storm, args=(switcher(session), marks))
        writer.start()
        pinger.run(windows, lambda: "last" in marks and all(t.settled_off(marks["last"]) for t in texts))
        writer.join()
        ours_turn = [pinger.longest.get(w, 0) for w in windows]
        ours_right = [t.right_after(marks["last"]) for t in texts]

        # The bare window, alone on the display, the same number of changes.
        for p in procs[1:]:
            stop(p)
        # A window of a new client may get the id a closed one had.
        pinger.longest.clear()
        proc, window, probe = started([BARE_LABELS], env, pinger, extra_fds=(0,))
        procs.append(proc)
        bare_marks = {}
        feeder = threading.Thread(target=feed, args=(proc.stdin, bare_marks))
        feeder.start()
        pinger.run([window], lambda: "last" in bare_marks and probe.settled_off(bare_marks["last"]))
        feeder.join()
        bare_turn = pinger.longest.get(window, 0)
        bare_right = probe.right_after(bare_marks["last"])
    finally:
        for p in procs:
            stop(p)
        session.close()

    ms = 1e6
    print(f"{radio}: longest main-loop turn under {SWITCHES:,} switches (a _NET_WM_PING every {PING_SECONDS * 1000:.0f} ms): "
          f"radiolet {max(ours_turn) / ms:.1f} ms (windows {', '.join(f'{t / ms:.1f}' for t in ours_turn)} ms; "
          f"the watch printed {len(watched)} events), bare GTK window with as many label changes "
          f"{bare_turn / ms:.1f} ms, ratio {max(ours_turn) / max(bare_turn, 1):.2f}x (aim: at most 50 ms)")
    print(f"{radio}: last change to the right text: radiolet {max(ours_right) / ms:.1f} ms "
          f"(windows {', '.join(f'{t / ms:.1f}' for t in ours_right)} ms), bare GTK window {bare_right / ms:.1f} ms")


def main():
    for radio, switcher in (("sim", sim_storm), ("bluez", bluez_storm)):
        measure(radio, switcher)


if __name__ == "__main__":
    main()
