"""Shared by the window benchmarks: a display and a session bus of their own, and a program
started there whose first frame is reported by the frame probe (a GTK module loaded the same
way into Radiolet and into the bare GTK window)."""

import os
import select
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from bench_paths import BARE, PROBE, RADIOLET

DEADLINE = 60.0


def read_line(fd, what, timeout=DEADLINE):
    end = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0:
            raise SystemExit(f"{what}: nothing within {timeout:.0f} s")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise SystemExit(f"{what}: ended before it said anything")
            data += chunk
    return data.decode().strip()


class Session:
    """Xvfb and a private session bus; both programs run with the same environment. The
    accessibility bridge is left out for both, as no screen reader listens here."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="radiolet-bench-")
        self._procs = []
        home = os.path.join(self.tmp, "home")
        sim = os.path.join(self.tmp, "sim")
        runtime = os.path.join(self.tmp, "run")
        for d in (home, sim, runtime):
            os.mkdir(d, 0o700)
        self.env = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime,
                        LANG="C.UTF-8", GDK_BACKEND="x11", NO_AT_BRIDGE="1", GSETTINGS_BACKEND="memory",
                        RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=sim)
        r, w = os.pipe()
        self._procs.append(subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp", "-screen", "0",
                                             "1024x768x24"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL, env=self.env))
        os.close(w)
        self.env["DISPLAY"] = ":" + read_line(r, "Xvfb")
        os.close(r)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address",
                                f"--address=unix:dir={self.tmp}"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, env=self.env)
        self._procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = read_line(bus.stdout.fileno(), "dbus-daemon")

    def start(self, program):
        """Starts program; returns (process, nanoseconds from spawn to its first frame)."""
        r, w = os.pipe()
        env = dict(self.env, GTK_MODULES=PROBE, RADIOLET_FRAME_FD=str(w))
        started = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
        proc = subprocess.Popen([program], env=env, pass_fds=(w,), stdout=subprocess.DEVNULL)
        os.close(w)
        try:
            frame = int(read_line(r, os.path.basename(program) + "'s first frame"))
        finally:
            os.close(r)
        return proc, frame - started

    def close(self):
        for proc in reversed(self._procs):
            stop(proc)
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


def median(values):
    return statistics.median(values)


PROGRAMS = (("radiolet", RADIOLET), ("bare GTK window", BARE))
