"""Shared by the window benchmarks: a display and a session bus of their own (started as the
end-to-end tests start theirs), and a program started there whose first frame is reported by
the frame probe, a GTK module loaded the same way into Radiolet and into the bare GTK window."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from bench_paths import BARE, E2E_DIR, PROBE, RADIOLET

sys.path.insert(0, E2E_DIR)
from processes import read_line, start_bus, start_xvfb  # noqa: E402

PROGRAMS = (("radiolet", RADIOLET), ("bare GTK window", BARE))


class Session:
    """Xvfb and a private session bus; both programs run with the same environment. The
    accessibility bridge is left out for both, as no screen reader listens here."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="radiolet-bench-")
        self._started = []
        home, sim, runtime = (os.path.join(self.tmp, d) for d in ("home", "sim", "run"))
        for d in (home, sim, runtime):
            os.mkdir(d, 0o700)
        self.env = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime,
                        LANG="C.UTF-8", GDK_BACKEND="x11", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory",
                        RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=sim)
        try:
            xvfb, self.env["DISPLAY"] = start_xvfb(self.env)
            self._started.append(xvfb)
            bus, self.env["DBUS_SESSION_BUS_ADDRESS"] = start_bus(self.env, self.tmp, "session bus")
            self._started.append(bus)
        except BaseException:
            self.close()
            raise

    def start(self, program):
        """Starts program; returns (process, nanoseconds from spawn to its first frame)."""
        r, w = os.pipe()
        env = dict(self.env, GTK_MODULES=PROBE, RADIOLET_FRAME_FD=str(w))
        started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        proc = subprocess.Popen([program], env=env, pass_fds=(w,), stdout=subprocess.DEVNULL)
        os.close(w)
        try:
            frame = int(read_line(r, os.path.basename(program) + "'s first frame"))
        except BaseException:
            stop(proc)
            raise
        finally:
            os.close(r)
        return proc, frame - started

    def close(self):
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


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise SystemExit(f"no VmRSS for {pid}")
