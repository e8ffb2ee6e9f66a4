"""Shared by the window benchmarks: a display and a session bus of their own (started as the
end-to-end tests start theirs), and a program started there whose first frame is reported by
the frame probe, a GTK module loaded the same way into Radiolet and into the bare GTK window.

OpenGL is disabled for both programs (GDK_GL=disable): otherwise every start loads Mesa's
software renderer, tens of milliseconds and megabytes that are the same for both and only
dilute the ratio. The session also keeps a client of its own on the display, so that the X
server never resets between two starts and each start meets the same server."""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

from bench_paths import BARE, E2E_DIR, PROBE, RADIOLET

sys.path.insert(0, E2E_DIR)
from processes import DEADLINE, start_bus, start_xvfb  # noqa: E402

PROGRAMS = (("radiolet", RADIOLET), ("bare GTK window", BARE))


class Marks:
    """When a started program reached each point, in ns after its spawn."""

    def __init__(self, mapped, frame, settled, window):
        self.mapped, self.frame, self.settled = mapped, frame, settled
        # The mapped top-level window, an Xlib window of the session's own connection.
        self.window = window


class Session:
    """Xvfb and a private session bus; both programs run with the same environment. The
    accessibility bridge is left out for both, as no screen reader listens here.

    radio "sim": RADIOLET_RADIO=sim on a directory of the session's own. radio "bluez":
    RADIOLET_RADIO unset, as users run it, on a private system bus with the BlueZ stand-in
    (python3-dbusmock's bluez5 template with one powered adapter)."""

    def __init__(self, radio="sim"):
        self.tmp = tempfile.mkdtemp(prefix="radiolet-bench-")
        self._started = []
        self._x = None
        home, sim, runtime = (os.path.join(self.tmp, d) for d in ("home", "sim", "run"))
        for d in (home, sim, runtime):
            os.mkdir(d, 0o700)
        self.env = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime,
                        LANG="C.UTF-8", GDK_BACKEND="x11", GDK_GL="disable", NO_AT_BRIDGE="1",
                        GSETTINGS_BACKEND="memory", RADIOLET_SIM_DIR=sim)
        try:
            xvfb, self.env["DISPLAY"] = start_xvfb(self.env)
            self._started.append(xvfb)
            self._x = display.Display(self.env["DISPLAY"])
            # Every top-level window's map reaches us as MapNotify on the root.
            self._x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
            self._x.sync()
            bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.env, self.tmp, "session bus")
            self._started.append(bus)
            if radio == "sim":
                self.env["RADIOLET_RADIO"] = "sim"
            elif radio == "bluez":
                from radios import BluezMock
                bluez = BluezMock(self.tmp, self.env, None)
                self._started.append(bluez)
                self.env["DBUS_SYSTEM_BUS_ADDRESS"] = bluez.env["DBUS_SYSTEM_BUS_ADDRESS"]
            else:
                raise ValueError(f"no radio {radio!r}")
        except BaseException:
            self.close()
            raise

    def start(self, program):
        """Starts program; returns (process, Marks). The map is seen by this session's own X
        client; the first frame and the first idle moment after it by the frame probe."""
        while self._x.pending_events():
            self._x.next_event()
        r, w = os.pipe()
        env = dict(self.env, GTK_MODULES=PROBE, RADIOLET_FRAME_FD=str(w))
        started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        proc = subprocess.Popen([program], env=env, pass_fds=(w,), stdout=subprocess.DEVNULL)
        os.close(w)
        try:
            mapped, window, line = self._wait_for_map_and_probe(r, os.path.basename(program))
        except BaseException:
            stop(proc)
            raise
        finally:
            os.close(r)
        frame, settled = (int(v) for v in line.split())
        return proc, Marks(mapped - started, frame - started, settled - started, window)

    def _wait_for_map_and_probe(self, probe_fd, name):
        """Blocks on the X connection and on the probe's pipe until both have spoken:
        (time of the MapNotify of a top-level window, that window, the probe's line)."""
        end = time.monotonic() + DEADLINE
        x_fd = self._x.fileno()
        mapped, window, data = None, None, b""
        while mapped is None or not data.endswith(b"\n"):
            while mapped is None and self._x.pending_events():
                event = self._x.next_event()
                if event.type == X.MapNotify and not event.override:
                    mapped = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
                    window = event.window
            if mapped is not None and data.endswith(b"\n"):
                break
            left = end - time.monotonic()
            if left <= 0:
                raise SystemExit(f"{name}: no map and first frame within {DEADLINE:.0f} s")
            waiting = [probe_fd] if not data.endswith(b"\n") else []
            if mapped is None:
                waiting.append(x_fd)
            ready, _, _ = select.select(waiting, [], [], left)
            if probe_fd in ready:
                chunk = os.read(probe_fd, 4096)
                if not chunk:
                    raise SystemExit(f"{name} ended before its first frame")
                data += chunk
        return mapped, window, data.decode().strip()

    @property
    def x(self):
        """The session's own connection to its display, on which every map is seen."""
        return self._x

    def press_escape(self, window):
        """Gives window the keyboard focus and types Esc into it through the XTEST extension, as a
        user's key reaches it; returns the monotonic time in ns at which the key went out."""
        from Xlib import XK
        from Xlib.ext import xtest
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self._x.sync()
        code = self._x.keysym_to_keycode(XK.string_to_keysym("Escape"))
        sent = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        xtest.fake_input(self._x, X.KeyPress, code)
        xtest.fake_input(self._x, X.KeyRelease, code)
        self._x.sync()
        return sent

    def close(self):
        if self._x is not None:
            self._x.close()
        for started in reversed(self._started):
            started.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def memory_kib(pid):
    """(resident, private dirty) of pid in KiB, from /proc/PID/smaps_rollup."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Rss:", "Private_Dirty:"):
                fields[parts[0]] = int(parts[1])
    if len(fields) != 2:
        raise SystemExit(f"no Rss and Private_Dirty for {pid}")
    return fields["Rss:"], fields["Private_Dirty:"]
