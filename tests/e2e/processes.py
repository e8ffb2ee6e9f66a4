"""Processes a test starts and must end: the display, the buses, the program under test.

Every wait here blocks on the thing it waits for (a pipe, a process's exit) and has a
deadline that fails the test instead of hanging it.
"""

import os
import select
import signal
import subprocess
import time

# Long enough for a sanitizer build on a busy machine; a healthy run takes a fraction of it.
DEADLINE = float(os.environ.get("RADIOLET_E2E_DEADLINE", "30"))


class TestFailure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise TestFailure(what)


def inherited_env():
    """What of the caller's environment reaches the programs under test: the search path and
    the sanitizers' settings, nothing that could name another display, bus or radio."""
    names = ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS")
    return {k: os.environ[k] for k in names if k in os.environ}


def read_line(fd, what, timeout=DEADLINE):
    """One line from fd, read as it arrives; fails after timeout or at end of file."""
    end = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = end - time.monotonic()
        if left <= 0:
            raise TestFailure(f"{what}: nothing within {timeout:.0f} s")
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 4096)
        if not chunk:
            raise TestFailure(f"{what}: ended before it said anything")
        data += chunk
    return data.decode().strip()


class Started:
    """A process we started, ended with its whole process group when the test is done."""

    def __init__(self, name, args, env, **kw):
        self.name = name
        self.proc = subprocess.Popen(args, env=env, start_new_session=True, **kw)

    @property
    def pid(self):
        return self.proc.pid

    def wait(self, timeout=DEADLINE):
        """The exit code; fails the test when the process is still running after timeout."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"{self.name} still running after {timeout:.0f} s") from None

    def stop(self):
        """Ends the process and what it started (its group), SIGKILL if SIGTERM is not heard."""
        if self.proc.poll() is None:
            self._signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._signal(signal.SIGKILL)
                self.proc.wait(timeout=10)
        # Helpers it started (the accessibility bus's own daemon, its registry) share its group.
        self._signal(signal.SIGTERM)
        for stream in (self.proc.stdout, self.proc.stderr):
            if stream:
                stream.close()

    def _signal(self, sig):
        try:
            os.killpg(self.proc.pid, sig)
        except ProcessLookupError:
            pass


def start_xvfb(env, width=1024, height=768):
    """An X server on a display number of its own choosing; returns (process, ':N')."""
    read_end, write_end = os.pipe()
    try:
        server = Started("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
                                  "-screen", "0", f"{width}x{height}x24"],
                         env, pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        os.close(write_end)
    try:
        # Xvfb writes the number once it accepts clients.
        number = read_line(read_end, "Xvfb")
    except TestFailure:
        server.stop()
        raise
    finally:
        os.close(read_end)
    return server, ":" + number


def start_bus(env, tmp, name):
    """A private dbus-daemon with the session bus's rules; returns (process, address)."""
    daemon = Started(name, ["dbus-daemon", "--session", "--nofork", "--print-address",
                            f"--address=unix:dir={tmp}"],
                     env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        address = read_line(daemon.proc.stdout.fileno(), name)
    except TestFailure:
        daemon.stop()
        raise
    return daemon, address
