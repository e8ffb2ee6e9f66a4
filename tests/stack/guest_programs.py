"""The programs under test as the guest runs them: radiolet-radio's commands, its watch, and the
window (radiolet-driven, the program's test build, on the headless backend, read through its trace and
pressed through its input)."""
import os
import pwd
import socket
import subprocess

from gi.repository import GLib

from guest_waits import wait

ENABLED = "Bluetooth is enabled."
DISABLED = "Bluetooth is disabled."
STATE_ID, BUTTON_ID = 1000, 1002

# radiolet-radio's own budget is 10 s; this is the case's, past it.
TOOL_S = 60

# What a case opened and has not closed yet (it failed halfway): (process, its reader, the files
# that are ours), ended before the next case so that no reader is left on a descriptor that a later
# one gets again.
running = []


def end_leftovers():
    while running:
        process, reader, files = running.pop()
        if process.poll() is None:
            process.kill()
            process.wait()
        if reader is not None:
            reader.close()
        for f in files:
            f.close()


def environment():
    env = dict(os.environ)
    env.update({"RADIOLET_RADIO": "bluez", "NO_AT_BRIDGE": "1"})
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def as_user(user):
    """preexec_fn that makes the child run as user (name), with no group of root's."""
    if user is None:
        return None
    entry = pwd.getpwnam(user)

    def drop():
        os.setgroups([])
        os.setgid(entry.pw_gid)
        os.setuid(entry.pw_uid)

    return drop


def tool(settings, *args, user=None):
    """Runs radiolet-radio ARGS; returns (exit code, standard output, standard error)."""
    done = subprocess.run([settings["radio_tool"], *args], env=environment(), capture_output=True, text=True,
                          timeout=TOOL_S, preexec_fn=as_user(user))
    print(f"radiolet-guest:   radiolet-radio {' '.join(args)} -> {done.returncode} "
          f"{done.stdout.strip()!r} {done.stderr.strip()!r}", flush=True)
    return done.returncode, done.stdout, done.stderr


class LineReader:
    """The lines a descriptor brings, read as they come on the main context. The descriptor stays
    its owner's to close."""

    def __init__(self, fd):
        self.fd = fd
        self.lines = []
        self.ended = False
        self._partial = b""
        os.set_blocking(fd, False)
        self._source = GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, fd, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                                             self._readable)

    def _readable(self, _fd, _condition):
        try:
            chunk = os.read(self.fd, 65536)
        except BlockingIOError:
            return True
        if not chunk:
            self.ended = True
            return False
        self._partial += chunk
        *complete, self._partial = self._partial.split(b"\n")
        self.lines.extend(line.decode("utf-8", "replace") for line in complete)
        return True

    def close(self):
        if not self.ended:
            GLib.source_remove(self._source)
            self.ended = True


class Watch:
    """radiolet-radio watch, its up and down lines read as they come."""

    def __init__(self, settings):
        self.process = subprocess.Popen([settings["radio_tool"], "watch"], env=environment(), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.out = LineReader(self.process.stdout.fileno())
        self.err = LineReader(self.process.stderr.fileno())
        running.append((self.process, self.out, [self.process.stdout]))
        running.append((self.process, self.err, [self.process.stderr]))
        # Said once it is registered for the stack's events: a switch before it would be missed.
        wait(lambda: any("watching the radio" in line for line in self.err.lines), "radiolet-radio watch starting")

    def wait_lines(self, expected, what):
        wait(lambda: self.out.lines == expected, f"{what}: watch printing {expected} (has {self.out.lines})")

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()
        self.err.close()
        self.process.stdout.close()
        self.process.stderr.close()


class Window:
    """The program's test build (radiolet-driven) on the headless window backend."""

    def __init__(self, settings):
        trace_ours, trace_theirs = socket.socketpair()
        input_ours, input_theirs = socket.socketpair()
        env = environment()
        env.update({"RADIOLET_WINDOW": "headless", "RADIOLET_HEADLESS_TRACE": str(trace_theirs.fileno()),
                    "RADIOLET_HEADLESS_INPUT": str(input_theirs.fileno())})
        self.process = subprocess.Popen([settings["program"]], env=env, pass_fds=(trace_theirs.fileno(),
                                                                                 input_theirs.fileno()))
        trace_theirs.close()
        input_theirs.close()
        self.input = input_ours
        self._trace_socket = trace_ours
        self.trace = LineReader(trace_ours.fileno())
        running.append((self.process, self.trace, [trace_ours, input_ours]))
        self.texts = {}
        self._seen = 0

    def _update(self):
        for line in self.trace.lines[self._seen:]:
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[0] == "text":
                self.texts[int(parts[1])] = parts[2]
        self._seen = len(self.trace.lines)

    def shows(self, on):
        self._update()
        return (self.texts.get(STATE_ID) == (ENABLED if on else DISABLED)
                and self.texts.get(BUTTON_ID) == ("Disable" if on else "Enable"))

    def wait_shows(self, on, what):
        wait(lambda: self.shows(on), f"{what}: the window showing {'enabled' if on else 'disabled'} "
             f"(shows {self.texts})")

    def press(self):
        self.input.sendall(f"click {BUTTON_ID}\n".encode())

    def close(self):
        self.input.sendall(b"close\n")
        self.input.close()
        code = self.process.wait()
        self.trace.close()
        self._trace_socket.close()
        return code
