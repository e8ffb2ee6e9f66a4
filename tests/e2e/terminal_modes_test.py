#!/usr/bin/python3
"""The dialog in terminals of different kinds, and the terminal's mode whatever ends it.

Cases (--case):
- signals: the program ended by a signal from elsewhere, each one whose default action ends a process
  (real-time ones too), while its dialog is shown dies of that signal and leaves the terminal as
  it found it: its stty mode, and the modes tmux keeps for the pane (the keypad's transmit mode,
  mouse reports, the cursor, the alternate screen);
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
  show, the focused button stands out in reverse video and no colour is used;
- tiny: on terminals too small for the box (10x3, 22x2, 1x1, and one shrunk to 22x2 and grown
  again), the state line and the button's text alone, centred, cut only as the width forces, the
  button switching what it shows, and nothing drawn off the screen.
"""

import argparse
import concurrent.futures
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
from script import run_test  # noqa: E402
from terminal import Terminal, box_of  # noqa: E402

ON = ("Bluetooth is enabled.", "[ Disable ]")
# SGR sequences that set a colour: foreground 30-37/90-97, background 40-47/100-107, or 38/48.
COLOUR = re.compile(r"\x1b\[(?:[0-9]*;)*(?:3[0-8]|4[0-8]|9[0-7]|10[0-7])(?:;[0-9]*)*m")


# Every signal whose default action ends the process (signal(7): "Term" and "Core"), the real-time
# ones included; SIGKILL aside, which no program can catch.
ENDING = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGILL, signal.SIGTRAP, signal.SIGABRT,
          signal.SIGBUS, signal.SIGFPE, signal.SIGUSR1, signal.SIGSEGV, signal.SIGUSR2, signal.SIGPIPE,
          signal.SIGALRM, signal.SIGTERM, signal.SIGSTKFLT, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM,
          signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSYS,
          *range(signal.SIGRTMIN, signal.SIGRTMAX + 1)]


def signal_name(number):
    if number >= signal.SIGRTMIN and number not in signal.Signals.__members__.values():
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    return signal.Signals(number).name


def ignored_signals(pid):
    with open(f"/proc/{pid}/status") as status:
        mask = next(int(line.split()[1], 16) for line in status if line.startswith("SigIgn:"))
    return {n for n in range(1, 65) if mask & (1 << (n - 1))}


def ended_by(tmp, env, program, number, fresh):
    """What is wrong after the signal ended the program with its dialog shown: a list of lines."""
    name = signal_name(number)
    terminal = Terminal(tmp, env, [program], keep_pane=True)
    try:
        terminal.wait_for_box(ON, f"{name}: the box at start")
        pid = terminal.program_pid()
        # A signal the program ignores (GLib's sockets ignore SIGPIPE) ends nothing: the dialog then
        # stays until Esc.
        ignored = number in ignored_signals(pid)
        os.kill(pid, number)
        if ignored:
            terminal.keys("Escape")
        try:
            code = terminal.wait_exit()
        except TestFailure as failure:
            return [f"{name}: {failure}"]
        wrong = []
        # As the shell reports a process a signal ended; a sanitizer's build takes the faults sent to it
        # (SIGSEGV, SIGBUS, SIGFPE) as faults of its own, and reports them before it ends the process.
        expected = 2 if ignored else 128 + number
        taken = "Sanitizer:DEADLYSIGNAL" in (terminal.stderr() or "")
        if code != expected and not taken:
            wrong.append(f"{name}: exit code {code}, not {expected}; stderr {terminal.stderr()!r}")
        before, after = terminal.stty()
        if not before or before != after:
            wrong.append(f"{name}: the terminal's mode changed:\nbefore: {before}\nafter:  {after}")
        modes = terminal.pane_modes()
        if modes != fresh:
            changed = {k: v for k, v in modes.items() if fresh.get(k) != v}
            wrong.append(f"{name}: tmux's modes left as {changed}, a fresh pane's are {fresh}")
        return wrong
    finally:
        terminal.stop()


def signals(tmp, env, program):
    # The modes a program that changes nothing leaves: a fresh pane's, as this tmux has them.
    reference = Terminal(tmp, env, ["/bin/true"], keep_pane=True)
    try:
        fresh = reference.pane_modes()
    finally:
        reference.stop()
    # Each signal in a terminal of its own, several at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda n: ended_by(tmp, env, program, n, fresh), ENDING))
    wrong = [line for result in results for line in result]
    check(not wrong, f"{sum(1 for r in results if r)} wrong of {len(ENDING)} signals:\n" + "\n".join(wrong))
    print(f"{len(ENDING)} signals, each ended the program with the terminal's mode and tmux's modes as found")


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


# Terminals too small for the box: the screen as tmux shows it (trailing blanks dropped) with the
# radio on, then off after Enter. The state line and the button's text, centred, cut only as the
# width forces; 22 columns hold the longer state line whole.
TINY = {
    (10, 3): (["Bluetooth", " Disable", ""], ["Bluetooth", "[ Enable ]", ""]),
    (22, 2): (["Bluetooth is enabled.", "     [ Disable ]"], ["Bluetooth is disabled.", "      [ Enable ]"]),
    (1, 1): (["B"], None),
}
# Every cursor movement to an absolute cell (CUP, counted from 1).
CURSOR_TO = re.compile(rb"\x1b\[(\d+);(\d+)H")


def off_screen_moves(raw, columns, rows):
    return [(int(r), int(c)) for r, c in CURSOR_TO.findall(raw) if int(r) > rows or int(c) > columns]


def fresh_radio(tmp, env):
    """The environment with a simulated radio of its own, which starts on."""
    return dict(env, RADIOLET_SIM_DIR=tempfile.mkdtemp(dir=tmp, prefix="sim-"))


def tiny(tmp, env, program):
    for (columns, rows), (on, off) in TINY.items():
        name = f"{columns}x{rows}"
        terminal = Terminal(tmp, fresh_radio(tmp, env), [program], columns, rows)
        try:
            terminal.wait_for(lambda lines: lines == on, f"{name}: the state and the button at start")
            state_col = len(on[0]) - len(on[0].lstrip())
            row = next(r for r, line in enumerate(on) if line)
            check(terminal.cursor() == (state_col, row),
                  f"{name}: the cursor at {terminal.cursor()}, not at the state line's start")
            if off:
                terminal.keys("Enter")
                terminal.wait_for(lambda lines: lines == off, f"{name}: the state and the button after Enter")
            terminal.keys("Escape")
            code = terminal.wait_exit()
            check(code == 2, f"{name}: exit code {code} after Esc; stderr {terminal.stderr()!r}")
            before, after = terminal.stty()
            check(before and before == after, f"{name}: the terminal's mode changed:\nbefore: {before}\nafter:  {after}")
            moves = off_screen_moves(terminal.output_to_end(), columns, rows)
            check(not moves, f"{name}: the cursor sent off the screen, to (row, column) {moves}")
            print(f"{name}: {on} then {off}")
        finally:
            terminal.stop()
    # Shrunk below the box and grown again: the box goes and comes back.
    terminal = Terminal(tmp, fresh_radio(tmp, env), [program])
    try:
        terminal.wait_for_box(ON, "80x24: the box at start")
        terminal.resize(22, 2)
        terminal.wait_for(lambda lines: lines == TINY[(22, 2)][0], "shrunk to 22x2: the state and the button")
        terminal.resize(80, 24)
        terminal.wait_for_box(ON, "grown to 80x24 again: the box")
        terminal.keys("Escape")
        check(terminal.wait_exit() == 2, "no exit 2 after Esc")
        print("80x24 to 22x2 and back: the box, the texts alone, the box")
    finally:
        terminal.stop()


CASES = {"signals": signals, "exception": exception, "lost": lost, "hangup": hangup, "repaint": repaint,
         "monochrome": monochrome, "tiny": tiny}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--case", choices=sorted(CASES), required=True)
    parser.add_argument("--program", required=True, help="radiolet, or for exception the probe")
    args = parser.parse_args()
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
    run_test(main)
