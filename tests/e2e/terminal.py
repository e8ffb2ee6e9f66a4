"""A terminal of the test's own: a tmux server on its own socket with one pane that runs the
program, typed into with send-keys and read with capture-pane.

Nothing here sleeps or polls: everything the program writes to the pane is copied (pipe-pane)
into a FIFO the test reads, so a wait for the screen blocks on the program's own output and
looks at the screen again each time some arrives; the program's end arrives the same way, as
its exit code written into another FIFO.
"""

import os
import select
import shlex
import subprocess
import tempfile
import time

from processes import DEADLINE, TestFailure

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "terminal_run.sh")
SESSION = "radiolet"
# What terminal_run.sh writes to a kept pane once the program has ended.
END_MARK = b"terminal_run: ended"

# The box's corners as the program draws them (ncurses' line drawing, in UTF-8 or through the
# terminal's own line-drawing set, which tmux shows as the same characters).
TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT = "┌", "┐", "└", "┘"


class Box:
    """The dialog as read off the screen: its edges (columns and rows, inclusive), its caption
    and the texts inside it, top to bottom, with the cells each starts at."""

    def __init__(self, lines):
        tops = [(r, line) for r, line in enumerate(lines) if TOP_LEFT in line and TOP_RIGHT in line]
        if len(tops) != 1:
            raise ValueError(f"{len(tops)} top edges")
        self.top, line = tops[0]
        self.left = line.index(TOP_LEFT)
        self.right = line.index(TOP_RIGHT)
        bottoms = [r for r, l in enumerate(lines) if len(l) > self.left and l[self.left] == BOTTOM_LEFT]
        if len(bottoms) != 1:
            raise ValueError(f"{len(bottoms)} bottom edges")
        self.bottom = bottoms[0]
        if lines[self.bottom][self.right:self.right + 1] != BOTTOM_RIGHT:
            raise ValueError("the bottom edge does not end under the top edge's end")
        self.caption = lines[self.top][self.left + 1:self.right].strip("─ ")
        self.texts = []  # (text, column, row)
        for row in range(self.top + 1, self.bottom):
            inside = lines[row][self.left + 1:self.right]
            if lines[row][self.left:self.left + 1] != "│" or lines[row][self.right:self.right + 1] != "│":
                raise ValueError(f"row {row} has no side lines")
            if inside.strip():
                self.texts.append((inside.strip(), self.left + 1 + len(inside) - len(inside.lstrip()), row))

    def shown(self):
        return tuple(text for text, _, _ in self.texts)

    def margins(self, columns, rows):
        """(left, right, top, bottom): the free cells around the box."""
        return self.left, columns - 1 - self.right, self.top, rows - 1 - self.bottom


def box_of(lines):
    """The dialog's box on the screen, or None while none is drawn whole."""
    try:
        return Box(lines)
    except ValueError:
        return None


class Terminal:
    def __init__(self, tmp, env, args, columns=80, rows=24, term="tmux-256color", keep_pane=False):
        self.dir = tempfile.mkdtemp(dir=tmp, prefix="terminal-")
        self.columns, self.rows = columns, rows
        self.socket = os.path.join(self.dir, "tmux")
        output, pid, ended = (os.path.join(self.dir, name) for name in ("output", "pid", "exit"))
        for fifo in (output, pid, ended):
            os.mkfifo(fifo)
        # Opened first, without waiting for a writer: the pane's copy and what the runner hands
        # over then never wait for the test.
        self._output = os.open(output, os.O_RDONLY | os.O_NONBLOCK)
        self._pid_fifo = os.open(pid, os.O_RDONLY | os.O_NONBLOCK)
        self._ended = os.open(ended, os.O_RDONLY | os.O_NONBLOCK)
        self._pid = None
        self.raw = b""  # everything the program wrote to the terminal, escape sequences and all
        self._exit = None
        self._tmux_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.dir,
                          "SHELL": "/bin/sh", "TMUX_TMPDIR": self.dir}
        command = ["env", "-i", *(f"{k}={v}" for k, v in dict(env, TERM=term).items()),
                   "/bin/sh", RUNNER, self.dir, *args]
        # Kept, the pane stays after the program, held by the runner (until stop), with the modes
        # the program left behind (pane_modes); the runner first writes a line of its own.
        if keep_pane:
            os.mkfifo(os.path.join(self.dir, "hold"))
        # The copy starts in the same command as the pane: tmux reads nothing the program writes
        # before both are done, so the copy misses nothing.
        self.tmux("new-session", "-d", "-s", SESSION, "-x", str(columns), "-y", str(rows),
                  shlex.join(command), ";", "pipe-pane", "-o", "-t", SESSION, f"cat > {shlex.quote(output)}")

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", *args], env=self._tmux_env,
                              capture_output=True, text=True, timeout=DEADLINE)
        if done.returncode != 0:
            raise TestFailure(f"tmux {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def lines(self, attributes=False):
        """The pane's rows as text (with attributes: with their SGR sequences)."""
        text = self.tmux("capture-pane", "-p", *(["-e"] if attributes else []), "-t", SESSION)
        lines = text.split("\n")[:self.rows]
        return lines + [""] * (self.rows - len(lines))

    def cursor(self):
        x, y = self.tmux("display-message", "-p", "-t", SESSION, "#{cursor_x} #{cursor_y}").split()
        return int(x), int(y)

    def pane_modes(self):
        """The modes the program left the terminal in, as tmux has them for a kept pane:
        {keypad_cursor_flag, keypad_flag, ...: 0 or 1}. Read once the runner's line after the
        program's end has come through the pane's copy: tmux has then read all the program wrote."""
        self.wait_for_output(lambda raw: END_MARK in raw, "the runner's line after the program's end")
        names = ("keypad_cursor_flag", "keypad_flag", "mouse_any_flag", "mouse_standard_flag", "mouse_sgr_flag",
                 "cursor_flag", "alternate_on", "insert_flag")
        values = self.tmux("display-message", "-p", "-t", SESSION, " ".join(f"#{{{n}}}" for n in names)).split()
        return dict(zip(names, (int(v) for v in values)))

    def keys(self, *names):
        self.tmux("send-keys", "-t", SESSION, *names)

    def bytes(self, data):
        """Sends data to the program as the terminal would, byte for byte (a mouse report)."""
        self.tmux("send-keys", "-t", SESSION, "-H", *(f"{b:02x}" for b in data))

    def resize(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.tmux("resize-window", "-t", SESSION, "-x", str(columns), "-y", str(rows))

    def program_pid(self, timeout=DEADLINE):
        """The program's process id, once it has started; fails after timeout."""
        end = time.monotonic() + timeout
        data = b""
        while self._pid is None:
            left = end - time.monotonic()
            if left <= 0:
                raise TestFailure(f"the program did not start within {timeout:.0f} s")
            ready, _, _ = select.select([self._pid_fifo], [], [], left)
            if ready:
                chunk = os.read(self._pid_fifo, 64)
                data += chunk
                if not chunk or data.endswith(b"\n"):
                    if not data.strip():
                        raise TestFailure("the runner ended before the program started")
                    self._pid = int(data.decode().strip())
        return self._pid

    def _wake(self, left):
        """Blocks until the program writes or ends, at most left seconds; False when neither."""
        fds = [fd for fd in (self._output, self._ended) if fd is not None]
        if not fds:
            return False
        ready, _, _ = select.select(fds, [], [], left)
        if self._output in ready:
            chunk = os.read(self._output, 65536)
            if chunk:
                self.raw += chunk
            else:
                os.close(self._output)
                self._output = None
        if self._ended in ready:
            self._read_exit()
        return bool(ready)

    def _read_exit(self):
        data = os.read(self._ended, 64)
        if data:
            self._exit = int(data.decode().strip())
        os.close(self._ended)
        self._ended = None

    def wait_for(self, done, what, timeout=DEADLINE):
        """The screen's lines once done(lines) is true; fails after timeout or when the program
        ends first."""
        end = time.monotonic() + timeout
        while True:
            if self._exit is not None:
                raise TestFailure(f"{what}: the program ended first (exit {self._exit}); stderr: {self.stderr()!r}")
            try:
                lines = self.lines()
            except TestFailure:
                # The pane closes with the program: say that rather than tmux's complaint.
                if self._exit is None and self._ended is not None:
                    ready, _, _ = select.select([self._ended], [], [], DEADLINE)
                    if ready:
                        self._read_exit()
                if self._exit is not None:
                    raise TestFailure(f"{what}: the program ended first (exit {self._exit}); "
                                      f"stderr: {self.stderr()!r}") from None
                raise
            if done(lines):
                return lines
            left = end - time.monotonic()
            if left <= 0 or not self._wake(left):
                raise TestFailure(f"{what}: not within {timeout:.0f} s; the screen:\n" + "\n".join(lines))

    def wait_for_output(self, done, what, timeout=DEADLINE):
        """Blocks until done(raw) holds for what the program wrote (the copy may lag behind the
        screen); fails after timeout."""
        end = time.monotonic() + timeout
        while not done(self.raw):
            left = end - time.monotonic()
            if left <= 0 or not self._wake(left):
                raise TestFailure(f"{what}: not written within {timeout:.0f} s")
        return self.raw

    def wait_for_box(self, texts, what, timeout=DEADLINE):
        """The box once it shows exactly texts (top to bottom)."""
        lines = self.wait_for(lambda l: (b := box_of(l)) is not None and b.shown() == texts, what, timeout)
        return box_of(lines)

    def wait_exit(self, timeout=DEADLINE):
        """The program's exit code once it has ended (as the shell reports it: 128 + N for a
        signal N); fails after timeout."""
        end = time.monotonic() + timeout
        while self._exit is None:
            left = end - time.monotonic()
            if left <= 0 or self._ended is None:
                raise TestFailure(f"the program still running after {timeout:.0f} s")
            ready, _, _ = select.select([self._ended], [], [], left)
            if ready:
                self._read_exit()
        return self._exit

    def output_to_end(self, timeout=DEADLINE):
        """Everything the program wrote to the terminal, once the pane has closed."""
        end = time.monotonic() + timeout
        while self._output is not None:
            left = end - time.monotonic()
            if left <= 0:
                raise TestFailure(f"the pane still open after {timeout:.0f} s")
            ready, _, _ = select.select([self._output], [], [], left)
            if ready:
                chunk = os.read(self._output, 65536)
                if chunk:
                    self.raw += chunk
                else:
                    os.close(self._output)
                    self._output = None
        return self.raw

    def stderr(self):
        return self._file("stderr")

    def stty(self):
        """The terminal's mode (stty -a) before the program started and after it ended."""
        return self._file("stty-before"), self._file("stty-after")

    def _file(self, name):
        try:
            with open(os.path.join(self.dir, name)) as f:
                return f.read()
        except FileNotFoundError:
            return None

    def stop(self):
        # Ends the pane's processes (SIGHUP) with the server, if anything still runs.
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self._tmux_env, capture_output=True,
                       timeout=DEADLINE)
        for fd in (self._output, self._ended, self._pid_fifo):
            if fd is not None:
                os.close(fd)
        self._output = self._ended = self._pid_fifo = None
