"""Debian's weston, the Wayland compositor a test's programs show their windows on.

Two kinds, by where the seat comes from:
- headless (headless-backend.so): no seat at all. Weston 10's headless backend makes no
  wl_seat, and no option of it gives one (weston's own test seat is a plugin of its test suite,
  which Debian does not ship): no keyboard, no pointer, no window is ever activated.
- keyboard (x11-backend.so inside an X server of the test's own): the backend's seat "default"
  with a keyboard and a pointer, fed by that X server, so keys sent to it with xdotool reach the
  focused Wayland window as a user's would. The X server is weston's alone: the programs under
  test are given no DISPLAY.

Weston says it is ready through its systemd-notify module ("READY=1" on NOTIFY_SOCKET, sent
once its socket is listening); the test reads that datagram instead of watching for the socket.
"""

import os
import re
import select
import shutil
import socket
import subprocess
import threading
import time

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

from processes import DEADLINE, Started, TestFailure, start_xvfb  # noqa: E402

SOCKET = "wayland-test"
WIDTH, HEIGHT = 1111, 777


def _await_ready(notify, weston, timeout=DEADLINE):
    """Blocks until weston's READY=1 comes on notify; fails when weston ends first or after timeout."""
    end = time.monotonic() + timeout
    ended = os.pidfd_open(weston.pid)
    try:
        while True:
            left = end - time.monotonic()
            if left <= 0:
                raise TestFailure(f"weston: not ready within {timeout:.0f} s")
            ready, _, _ = select.select([notify, ended], [], [], left)
            if notify in ready and b"READY=1" in notify.recv(4096).split(b"\n"):
                return
            if ended in ready:
                raise TestFailure(f"weston ended at start with exit code {weston.proc.wait()}")
    finally:
        os.close(ended)


class Weston:
    """Weston on env's XDG_RUNTIME_DIR; env gains WAYLAND_DISPLAY and GDK_BACKEND=wayland.
    keyboard: weston in its own X server (see above) rather than headless."""

    def __init__(self, env, tmp, keyboard=False):
        self.env, self.tmp, self.keyboard = env, tmp, keyboard
        self._started = []
        self.log_path = os.path.join(tmp, "weston.log")
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        weston_env = dict(self.env)
        args = ["weston", f"--socket={SOCKET}", "--idle-time=0", "--no-config", f"--log={self.log_path}",
                f"--width={WIDTH}", f"--height={HEIGHT}", "--modules=systemd-notify.so",
                # Pixels drawn in memory, so that the screenshooter has something to read; and
                # --debug, without which weston lets no client it did not start itself take one.
                "--use-pixman", "--debug"]
        if self.keyboard:
            xvfb, self.x_display = start_xvfb(self.env, width=WIDTH, height=HEIGHT)
            self._started.append(xvfb)
            weston_env["DISPLAY"] = self.x_display
            args.append("--backend=x11-backend.so")
        else:
            args.append("--backend=headless-backend.so")
        notify_path = os.path.join(self.tmp, "weston-notify")
        with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notify:
            notify.bind(notify_path)
            weston_env["NOTIFY_SOCKET"] = notify_path
            # Its clients (the panel, the on-screen keyboard) write to weston's standard error.
            with open(self.log_path + ".stderr", "w") as stderr:
                weston = Started("weston", args, weston_env, stdout=subprocess.DEVNULL, stderr=stderr)
            self._started.append(weston)
            _await_ready(notify, weston)
        os.unlink(notify_path)
        self.env.update(WAYLAND_DISPLAY=SOCKET, GDK_BACKEND="wayland")

    def input(self, *xdotool_args):
        """Keys and pointer through the seat: sent to weston's X server, which weston reads as
        its seat's devices."""
        if not self.keyboard:
            raise TestFailure("this weston has no seat to type into")
        done = subprocess.run(["xdotool", *xdotool_args], env=dict(self.env, DISPLAY=self.x_display),
                              capture_output=True, text=True, timeout=DEADLINE)
        if done.returncode != 0:
            raise TestFailure(f"xdotool {' '.join(xdotool_args)}: {done.stderr.strip()}")

    def screenshot(self, path):
        """The whole output as a PNG at path, taken by weston's screenshooter."""
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shots = os.path.join(self.tmp, "screenshots")
        os.makedirs(shots, exist_ok=True)
        done = subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE)
        taken = os.listdir(shots)
        if done.returncode != 0 or len(taken) != 1:
            raise TestFailure(f"weston-screenshooter: exit {done.returncode}, made {taken}: {done.stderr.strip()}")
        shutil.move(os.path.join(shots, taken[0]), path)

    def log(self):
        """What weston and its clients wrote, for a failure's report."""
        parts = []
        for path in (self.log_path, self.log_path + ".stderr"):
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    parts.append(f.read())
        return "\n".join(parts)

    def stop(self):
        for started in reversed(self._started):
            started.stop()


class ToplevelNames:
    """The title and application id that each Wayland client gives its windows, as weston logs
    its clients' requests (the "proto" debug stream, read as it comes on a thread of its own).
    Made before the programs start; live once weston's first line has come."""

    _REQUEST = re.compile(r"\bclient (\S+) rq xdg_toplevel@\d+\.(set_title|set_app_id)\(\"(.*)\"\)$")

    def __init__(self, weston, waiter):
        self._waiter = waiter
        self._lines = 0
        self.names = {}  # client: {"set_title": ..., "set_app_id": ...}
        self._lock = threading.Lock()
        read_end, write_end = os.pipe()
        try:
            # weston writes the stream into this pipe itself, in the order it takes the requests.
            self._debug = Started("weston-debug", ["weston-debug", "-f", str(write_end), "proto"], weston.env,
                                  pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        self._reader = threading.Thread(target=self._read, args=(read_end,), daemon=True)
        self._reader.start()
        waiter.until(lambda: self._lines > 0, "weston's protocol log")

    def _read(self, fd):
        with os.fdopen(fd, "rb") as stream:
            for raw in stream:
                found = self._REQUEST.search(raw.decode(errors="replace").rstrip("\n"))
                with self._lock:
                    self._lines += 1
                    if found:
                        client, request, value = found.groups()
                        self.names.setdefault(client, {})[request] = value
                GLib.idle_add(self._waiter.poke)

    def app_id_of(self, title):
        """The application id of the client whose window is titled title, once both are logged."""
        def named():
            with self._lock:
                return [n.get("set_app_id") for n in self.names.values() if n.get("set_title") == title]

        self._waiter.until(lambda: any(named()), f"the application id of the window {title!r}")
        ids = named()
        if len(ids) != 1:
            raise TestFailure(f"{len(ids)} windows are titled {title!r}: {ids}")
        return ids[0]

    def stop(self):
        self._debug.stop()
        self._reader.join(DEADLINE)
