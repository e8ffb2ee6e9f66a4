#!/usr/bin/python3
"""Which window the dialog gets: a display present picks GTK, even in a terminal; without a
display, a terminal picks the terminal; with neither the program exits with 255 and one line
on standard error; RADIOLET_WINDOW names one and then nothing else is tried. Each window backend is a
module the program opens only when it is chosen: a terminal session maps nothing of GTK, a desktop one
nothing of ncurses, and a missing or broken module is one line on standard error naming it, after
which the next backend is tried."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop  # noqa: E402
from processes import DEADLINE, check, inherited_env  # noqa: E402
from script import run_test  # noqa: E402
from terminal import Terminal  # noqa: E402

ON = ("Bluetooth is enabled.", "[ Disable ]")
CANNOT_SHOW = 255


def mapped(pid):
    """The files mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


def expect_unmapped(pid, names, what):
    files = mapped(pid)
    found = [f for f in files if any(n in os.path.basename(f) for n in names)]
    check(not found, f"{what}: mapped {found}")


def program_with_modules(tmp, program, modules):
    """A copy of the program in a folder of its own, beside the given modules: {file name: bytes to
    write, or None for the build's own module of that name}."""
    folder = tempfile.mkdtemp(dir=tmp, prefix="modules-")
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    for name, content in modules.items():
        if content is None:
            shutil.copy2(os.path.join(os.path.dirname(program), name), os.path.join(folder, name))
        else:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
    return copy


def radio_env(tmp, base):
    sim = tempfile.mkdtemp(dir=tmp, prefix="sim-")
    os.chmod(sim, 0o700)
    return dict(base, RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=sim)


def gtk_in_a_terminal(desktop, program):
    """A display and a terminal: the window opens on the display and nothing is drawn in the terminal."""
    terminal = desktop.keep(Terminal(desktop.tmp, radio_env(desktop.tmp, desktop.env), [program]))
    pid = terminal.program_pid()
    pidfd = os.pidfd_open(pid)
    try:
        desktop.watch.wait_for_dialog(pid, pidfd)
        expect_unmapped(pid, ("libncurses", "window-terminal"), "the window on the display")
        desktop.x.ask_to_close(desktop.x.toplevel_of(pid))
    finally:
        os.close(pidfd)
    code = terminal.wait_exit()
    check(code == 2, f"exit code {code} after the window's close button; stderr {terminal.stderr()!r}")
    check(b"Bluetooth" not in terminal.output_to_end(), "the dialog was drawn in the terminal as well")


def terminal_named_with_a_display(desktop, program):
    """RADIOLET_WINDOW=terminal: the terminal, although a display could be opened."""
    env = dict(radio_env(desktop.tmp, desktop.env), RADIOLET_WINDOW="terminal")
    terminal = desktop.keep(Terminal(desktop.tmp, env, [program]))
    terminal.wait_for_box(ON, "the box in the terminal")
    terminal.keys("Escape")
    code = terminal.wait_exit()
    check(code == 2, f"exit code {code} after Esc; stderr {terminal.stderr()!r}")


def terminal_without_a_display(tmp, base, program):
    """No display named: the terminal."""
    terminal = Terminal(tmp, radio_env(tmp, base), [program])
    try:
        terminal.wait_for_box(ON, "the box in the terminal")
        expect_unmapped(terminal.program_pid(), ("libgtk", "libgdk", "window-gtk"), "the dialog in a terminal")
        terminal.keys("Escape")
        code = terminal.wait_exit()
        check(code == 2, f"exit code {code} after Esc; stderr {terminal.stderr()!r}")
    finally:
        terminal.stop()


def expect_one_line(code, stderr, words, what):
    lines = stderr.splitlines()
    check(code == CANNOT_SHOW and len(lines) == 1 and all(w in lines[0] for w in words),
          f"{what}: exit {code}, stderr {stderr!r}; expected 255 and one line naming {words}")


def gtk_named_in_a_terminal(tmp, base, program):
    """RADIOLET_WINDOW=gtk without a display: 255, although a terminal is there."""
    terminal = Terminal(tmp, dict(radio_env(tmp, base), RADIOLET_WINDOW="gtk"), [program])
    try:
        code = terminal.wait_exit()
        expect_one_line(code, terminal.stderr(), ("display",), "gtk named in a terminal")
        check(b"Bluetooth" not in terminal.output_to_end(), "the dialog was drawn in the terminal")
    finally:
        terminal.stop()


def not_a_terminal(tmp, base, program):
    """Neither a display nor a terminal (standard input and output are not one), with and
    without the terminal named: 255 and one line saying why."""
    cases = {
        "neither": ({}, ("display", "terminal")),
        "terminal named": ({"RADIOLET_WINDOW": "terminal"}, ("terminal", "not a terminal")),
    }
    for name, (extra, words) in cases.items():
        done = subprocess.run([program], env=dict(radio_env(tmp, base), **extra), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=DEADLINE)
        expect_one_line(done.returncode, done.stderr, words, name)


def modules_missing_or_broken(desktop, program):
    """With a display and a terminal: a gtk module that is not there, or not a module, is one line
    naming it, and the terminal's dialog comes up; a terminal module that is missing is never
    looked for while the gtk one works."""
    cases = {
        "gtk missing": ({"window-terminal.so": None}, ("gtk", "window-gtk.so", "not installed"), True),
        "gtk broken": ({"window-terminal.so": None, "window-gtk.so": b"not a module\n"},
                       ("gtk", "window-gtk.so", "cannot be loaded"), True),
        "terminal missing": ({"window-gtk.so": None}, (), False),
    }
    for name, (modules, words, in_terminal) in cases.items():
        copy = program_with_modules(desktop.tmp, program, modules)
        terminal = desktop.keep(Terminal(desktop.tmp, radio_env(desktop.tmp, desktop.env), [copy]))
        if in_terminal:
            terminal.wait_for_box(ON, f"{name}: the box in the terminal")
            terminal.keys("Escape")
        else:
            pid = terminal.program_pid()
            pidfd = os.pidfd_open(pid)
            try:
                desktop.watch.wait_for_dialog(pid, pidfd)
                desktop.x.ask_to_close(desktop.x.toplevel_of(pid))
            finally:
                os.close(pidfd)
        code = terminal.wait_exit()
        lines = terminal.stderr().splitlines()
        check(code == 2, f"{name}: exit code {code}; stderr {terminal.stderr()!r}")
        if words:
            check(len(lines) == 1 and all(w in lines[0] for w in words),
                  f"{name}: stderr {lines!r}; expected one line naming {words}")
        else:
            check(not lines, f"{name}: stderr {lines!r}; expected nothing")
        print(f"{name}: {lines[0] if lines else 'nothing said'}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    tmp = tempfile.mkdtemp(prefix="radiolet-choice-")
    try:
        home, runtime = os.path.join(tmp, "home"), os.path.join(tmp, "run")
        os.mkdir(home, 0o700)
        os.mkdir(runtime, 0o700)
        base = dict(inherited_env(), HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
        for case in (terminal_without_a_display, gtk_named_in_a_terminal, not_a_terminal):
            case(tmp, base, args.program)
            print(f"{case.__name__}: passed")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    with Desktop() as desktop:
        for case in (gtk_in_a_terminal, terminal_named_with_a_display, modules_missing_or_broken):
            case(desktop, args.program)
            print(f"{case.__name__}: passed")


if __name__ == "__main__":
    run_test(main)
