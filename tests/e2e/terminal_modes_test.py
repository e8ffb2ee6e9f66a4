#!/usr/bin/python3
"""The dialog in terminals of different kinds, and the terminal's mode whatever ends it.

Cases (--case):
- signals: the program ended by a signal from elsewhere (SIGTERM, SIGINT, SIGHUP, SIGUSR1) while its
  dialog is shown dies of that signal and leaves the terminal's mode as it found it;
- exception: an exception that escapes the program while its dialog is shown (the probe's
  button throws) is reported on standard error once the terminal is back in the mode it was
  found in;
- lost: the probe's standard output stops being the terminal before its dialog is shown: the
  dialog ends as one that cannot be shown (255, one line on standard error) instead of running
  where nobody can see or close it;
- hangup: the terminal goes away (its other end closed) while the dialog is shown, and it is
  not the program's controlling terminal, so no SIGHUP comes: the dialog is closed as the user
  would close it (exit 2) rather than the program spinning on a terminal that is always
  readable and never gives anything;
- repaint: another program's output over the dialog (a library's warning, say) is cleared by
  Ctrl+L, which draws the screen anew, as terminal programs do;
- monochrome: on an 80x24 vt100, and on a colour terminal with NO_COLOR set, the exact texts
  show, the focused button stands out in reverse video and no colour is used.
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import DEADLINE, Started, TestFailure, check, inherited_env  # noqa: E402
from terminal import Terminal, box_of  # noqa: E402

ON = ("Bluetooth is enabled.", "[ Disable ]")
# SGR sequences that set a colour: foreground 30-37/90-97, background 40-47/100-107, or 38/48.
COLOUR = re.compile(r"\x1b\[(?:[0-9]*;)*(?:3[0-8]|4[0-8]|9[0-7]|10[0-7])(?:;[0-9]*)*m")


def signals(tmp, env, program):
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGUSR1):
        terminal = Terminal(tmp, env, [program])
        try:
            terminal.wait_for_box(ON, f"{sig.name}: the box at start")
            os.kill(terminal.program_pid(), sig)
            code = terminal.wait_exit()
            # As the shell reports a process a signal ended.
            check(code == 128 + sig, f"{sig.name}: exit code {code}; stderr {terminal.stderr()!r}")
            before, after = terminal.stty()
            check(before and before == after,
                  f"{sig.name}: the terminal's mode changed:\nbefore: {before}\nafter:  {after}")
            print(f"{sig.name}: ended by it, the terminal's mode as before")
        finally:
            terminal.stop()


def exception(tmp, env, probe):
    terminal = Terminal(tmp, env, [probe])
    try:
        # The template's own texts: the probe sets none.
        terminal.wait_for_box(("Bluetooth is enabled.", "[ Disable ]"), "the probe's box")
        terminal.keys("Enter")
        code = terminal.wait_exit()
        stderr = terminal.stderr()
        check(code not in (0, 2) and "exception" in stderr and "the probe's button threw" in stderr,
              f"exit code {code}, stderr {stderr!r}: not the escaping exception's end")
        before, after = terminal.stty()
        check(before and before == after, f"the terminal's mode changed:\nbefore: {before}\nafter:  {after}")
        print(f"an escaping exception: exit {code}, the terminal's mode as before")
    finally:
        terminal.stop()


def lost(tmp, env, probe):
    terminal = Terminal(tmp, env, [probe, "lose-terminal"])
    try:
        code = terminal.wait_exit()
        lines = terminal.stderr().splitlines()
        check(code == 255 and len(lines) == 1, f"exit code {code}, stderr {terminal.stderr()!r}")
        before, after = terminal.stty()
        check(before and before == after, f"the terminal's mode changed:\nbefore: {before}\nafter:  {after}")
        print(f"the terminal lost before the dialog showed: exit 255, {lines[0]!r}")
    finally:
        terminal.stop()


def hangup(tmp, env, program):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    # A session of its own with no controlling terminal: the pty is only its standard input and output.
    proc = Started("radiolet", [program], dict(env, TERM="xterm"), stdin=slave, stdout=slave,
                   stderr=subprocess.PIPE)
    os.close(slave)
    try:
        output, end = b"", time.monotonic() + DEADLINE
        while b"Disable" not in output:
            ready, _, _ = select.select([master], [], [], max(end - time.monotonic(), 0))
            check(ready, f"the dialog was not drawn within {DEADLINE:.0f} s: {output!r}")
            output += os.read(master, 65536)
        os.close(master)
        master = None
        code = proc.wait()
        check(code == 2, f"exit code {code} once the terminal went away; stderr {proc.proc.stderr.read()!r}")
        print("the terminal hung up: the dialog closed, exit 2")
    finally:
        if master is not None:
            os.close(master)
        proc.stop()


def repaint(tmp, env, program):
    terminal = Terminal(tmp, env, [program])
    try:
        box = terminal.wait_for_box(ON, "the box at start")
        _, col, row = box.texts[0]
        tty = terminal.tmux("display-message", "-p", "-t", "radiolet", "#{pane_tty}").strip()
        # Written straight to the terminal, past the program: over the state text.
        with open(tty, "w") as other:
            other.write(f"\x1b[{row + 1};{col + 1}HSTRAY OUTPUT")
        terminal.wait_for(lambda lines: "STRAY OUTPUT" in lines[row], "the stray output on the screen")
        terminal.keys("C-l")
        terminal.wait_for(lambda lines: not any("STRAY" in l for l in lines) and (b := box_of(lines)) is not None
                          and b.shown() == ON, "the box drawn anew after Ctrl+L")
        terminal.keys("Escape")
        check(terminal.wait_exit() == 2, "no exit 2 after Esc")
        print("Ctrl+L: the stray output gone, the box as before")
    finally:
        terminal.stop()


def monochrome(tmp, env, program):
    cases = {
        "an 80x24 vt100": ("vt100", {}),
        "a colour terminal with NO_COLOR": ("tmux-256color", {"NO_COLOR": "1"}),
    }
    for name, (term, extra) in cases.items():
        terminal = Terminal(tmp, dict(env, **extra), [program], 80, 24, term)
        try:
            box = terminal.wait_for_box(ON, f"{name}: the box at start")
            styled = terminal.lines(attributes=True)
            colours = [line for line in styled if COLOUR.search(line)]
            check(not colours, f"{name}: colours used: {colours!r}")
            _, _, row = box.texts[1]
            check(re.search(r"\x1b\[(?:[0-9]*;)*7(?:;[0-9]*)*m\[ Disable \]", styled[row]),
                  f"{name}: the focused button is not in reverse video: {styled[row]!r}")
            terminal.keys("Escape")
            code = terminal.wait_exit()
            check(code == 2, f"{name}: exit code {code} after Esc; stderr {terminal.stderr()!r}")
            print(f"{name}: the texts, the button in reverse video, no colour")
        finally:
            terminal.stop()


CASES = {"signals": signals, "exception": exception, "lost": lost, "hangup": hangup, "repaint": repaint, "monochrome": monochrome}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", choices=sorted(CASES), required=True)
    parser.add_argument("--program", required=True, help="radiolet, or for exception the probe")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    tmp = tempfile.mkdtemp(prefix="radiolet-terminal-")
    try:
        sim, home, runtime = (os.path.join(tmp, d) for d in ("sim", "home", "run"))
        for d in (sim, home, runtime):
            os.mkdir(d, 0o700)
        env = dict(inherited_env(), HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", RADIOLET_RADIO="sim",
                   RADIOLET_SIM_DIR=sim)
        CASES[args.case](tmp, env, args.program)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    try:
        main()
    except TestFailure as failure:
        sys.exit(f"FAILED: {failure}")
