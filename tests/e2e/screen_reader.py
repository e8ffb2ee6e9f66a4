"""Debian's screen reader, Orca, on a test's own desktop, and what it decided to say.

Orca writes a line for each utterance to its debug log ("SPEECH OUTPUT: '...'"). The log goes
to a pseudo-terminal that a thread here reads as it comes: on a terminal Python writes line by
line, where to a file it would keep the last lines in a buffer until Orca ends. Orca speaks
through a speech-dispatcher of the test's own, whose one output module writes the text to a
file (its sound goes to ALSA's null device), since there is no sound server here.

Orca is started through orca_alone.py, so that the Orcas of tests running at once do not refuse
to start beside each other.
"""

import os
import pty
import re
import shutil
import socket
import subprocess
import sys
import threading
import tty

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from processes import DEADLINE, Started, TestFailure  # noqa: E402

ORCA_ALONE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orca_alone.py")
# The utterance, then the voice's name and settings where Orca adds them.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?(?:\{.*\})?$")
# What Orca says once its listeners are in place.
READY = "Screen reader on."
# How Orca's log shows an event taken in, taken up, and done with.
QUEUED = b"EVENT MANAGER: Queueing "
DEQUEUED = b"EVENT MANAGER: Dequeued "
BEGUN = b"vvvvv PROCESS OBJECT EVENT"
ENDED = b"^^^^^ PROCESS OBJECT EVENT"

SPEECHD_CONF = """\
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
AudioOutputMethod "alsa"
AudioALSADevice "null"
LogLevel 4
"""
# The generic module runs this for each message: the text only, one line each.
MODULE_CONF = """\
GenericExecuteSynth "printf '%s\\\\n' \\'$DATA\\' >> {spoken}"
AddVoice "en" "male1" "english"
GenericLanguage "en" "english" "utf-8"
"""


class ScreenReader:
    """Orca started on desktop (before the program, so that it hears the program's window
    appear); ended, with its speech-dispatcher, by stop() or with the desktop. x_display: an X
    display for Orca alone, where the desktop's programs have none (Wayland): Orca keeps its
    modifier keys in an X keyboard map and will not start without one, as a Wayland session's
    Xwayland gives it."""

    def __init__(self, desktop, artifacts, x_display=None):
        self.desktop, self.waiter = desktop, desktop.waiter
        self._x_display = x_display
        self.utterances = []
        self._lines = []
        self._counts = {QUEUED: 0, DEQUEUED: 0, BEGUN: 0, ENDED: 0}
        self._lock = threading.Lock()
        self._log_path = os.path.join(artifacts, "orca-debug.log")
        os.makedirs(artifacts, exist_ok=True)
        self._reader = None
        base = os.path.join(desktop.tmp, "orca")
        os.mkdir(base)
        try:
            env = self._start_speech(base)
            self._start_orca(base, env)
        except BaseException:
            self.stop()
            raise
        desktop.keep(self)

    def _start_speech(self, base):
        conf = os.path.join(base, "speechd")
        os.makedirs(os.path.join(conf, "modules"))
        self.spoken_path = os.path.join(base, "spoken.txt")
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write(SPEECHD_CONF)
        with open(os.path.join(conf, "modules", "file.conf"), "w") as f:
            f.write(MODULE_CONF.format(spoken=self.spoken_path))
        address = os.path.join(base, "speechd.sock")
        env = dict(self.desktop.env, SPEECHD_ADDRESS=f"unix_socket:{address}")
        # Watched before the server starts, so that no change is missed: each one (its socket,
        # its log) is a moment to try whether it answers yet.
        monitor = Gio.File.new_for_path(base).monitor_directory(Gio.FileMonitorFlags.NONE, None)
        handler = monitor.connect("changed", self.waiter.poke)
        try:
            self._speechd = self.desktop.keep(Started(
                "speech-dispatcher",
                ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
                 "--communication-method", "unix_socket", "--socket-path", address, "--log-dir", base],
                env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            self.waiter.until(lambda: _answers(address), "speech-dispatcher's socket")
        finally:
            monitor.disconnect(handler)
            monitor.cancel()
        return env

    def _start_orca(self, base, env):
        prefs = os.path.join(base, "prefs")
        os.mkdir(prefs)
        master, slave = pty.openpty()
        tty.setraw(slave)  # the log's lines as written, no terminal processing
        # Held open until Orca has ended: with no end open, reading the terminal fails at once.
        self._slave = slave
        self._log = open(self._log_path, "wb")
        self._reader = threading.Thread(target=self._read, args=(master,), daemon=True)
        self._reader.start()
        if self._x_display:
            env = dict(env, DISPLAY=self._x_display)
        self._orca = Started("orca", [sys.executable, ORCA_ALONE, prefs, os.ttyname(slave)],
                             env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ended = os.pidfd_open(self._orca.pid)
        try:
            self.wait_for(lambda spoken: READY in spoken, "Orca to start", ends_early=ended)
        finally:
            os.close(ended)

    def _read(self, master):
        """Runs on its own thread: every line of Orca's log, as it is written, until the
        terminal's other end is closed by Orca's end."""
        pending = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # EIO: no process holds the other end any more
                chunk = b""
            if not chunk:
                break
            self._log.write(chunk)
            pending += chunk
            *lines, pending = pending.split(b"\n")
            said = [m.group(1) for m in (SPOKEN.search(line.decode(errors="replace")) for line in lines) if m]
            counted = {mark: sum(1 for line in lines if mark in line) for mark in self._counts}
            if said or any(counted.values()):
                with self._lock:
                    self.utterances.extend(said)
                    for mark, count in counted.items():
                        self._counts[mark] += count
                GLib.idle_add(self.waiter.poke)
        os.close(master)
        self._log.close()

    def mark(self):
        with self._lock:
            return len(self.utterances)

    def said_since(self, mark):
        with self._lock:
            return list(self.utterances[mark:])

    def wait_for(self, done, what, since=0, timeout=DEADLINE, ends_early=None):
        """Waits until done(the utterances since the mark since) is true; the failure names
        what Orca did say."""
        try:
            self.waiter.until(lambda: done(self.said_since(since)), what, timeout, ends_early=ends_early)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; Orca said {self.said_since(since)}") from None

    def settled(self):
        """Whether Orca has done with every event it has taken in: none waits in its queue, none
        is being processed. While it is still at one, it reads the program's objects afresh and
        remembers what it read (a button's name, say) as already presented."""
        with self._lock:
            counts = dict(self._counts)
        return counts[QUEUED] == counts[DEQUEUED] and counts[BEGUN] == counts[ENDED]

    def wait_until_settled(self, what, also=lambda: True, timeout=DEADLINE):
        """Waits until Orca has settled and also() holds, looked at again for each line of its log."""
        self.waiter.until(lambda: also() and self.settled(), f"{what}: Orca done with its events", timeout)

    def stop(self):
        for part in ("_orca", "_speechd"):
            started = getattr(self, part, None)
            if started:
                started.stop()
        if getattr(self, "_slave", None) is not None:
            os.close(self._slave)
            self._slave = None
        if self._reader:
            self._reader.join(DEADLINE)
        # What speech-dispatcher was given to say, beside Orca's log, for whoever reads a failure.
        spoken = getattr(self, "spoken_path", None)
        if spoken and os.path.exists(spoken):
            shutil.copy(spoken, os.path.join(os.path.dirname(self._log_path), "spoken.txt"))


def _answers(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
            return True
        except OSError:
            return False
