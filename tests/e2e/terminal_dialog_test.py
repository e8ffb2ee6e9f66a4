#!/usr/bin/python3
"""Radiolet's dialog in a terminal (tmux), read off the screen as a user or a console screen
reader reads it. One scenario per run, on one radio (the simulated one or BlueZ's mock), with no
display: see SCENARIOS at the end."""

import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from processes import check, inherited_env  # noqa: E402
from radios import RADIOS  # noqa: E402
from script import run_test, scenario_arguments  # noqa: E402
from terminal import Terminal, box_of  # noqa: E402

CAPTION = "Radiolet"
ON = ("Bluetooth is enabled.", "[ Disable ]")
OFF = ("Bluetooth is disabled.", "[ Enable ]")
CANCELLED = 2


class Run:
    """The program started in a terminal of its own on the radio, its box on the screen."""

    def __init__(self, tmp, env, radio, args, expected, started):
        self.radio = radio
        self.terminal = Terminal(tmp, env, [args.program])
        started.append(self.terminal)
        self.box = self.terminal.wait_for_box(expected, "the box with the radio's state at start")
        self.capture(args)

    def act_and_follow(self, action, expected, what):
        check(self.box.shown() != expected, f"{what}: already showing {expected}")
        action()
        self.box = self.terminal.wait_for_box(expected, what)

    def expect_centred(self, what):
        t = self.terminal
        left, right, top, bottom = self.box.margins(t.columns, t.rows)
        check(abs(left - right) <= 1 and abs(top - bottom) <= 1,
              f"{what}: the box is not centred on {t.columns}x{t.rows}: free cells left {left}, right {right}, "
              f"above {top}, below {bottom}")

    def click_button(self):
        """A left click on the button's text, reported as an xterm terminal reports it (press,
        then release, each ESC [ M button column row, offset by 32, counting from 1)."""
        text, col, row = self.box.texts[1]
        x, y = col + len(text) // 2, row
        self.terminal.bytes(b"\x1b[M" + bytes([32 + 0, 33 + x, 33 + y]) + b"\x1b[M" + bytes([32 + 3, 33 + x, 33 + y]))

    def capture(self, args):
        """Keeps the screen as text (and with its attributes) as an artifact of the run."""
        os.makedirs(args.artifacts, exist_ok=True)
        base = os.path.join(args.artifacts, f"terminal-{self.radio.name}-{args.scenario}")
        for suffix, attributes in ((".txt", False), (".ansi", True)):
            with open(base + suffix, "w") as f:
                f.write("\n".join(self.terminal.lines(attributes=attributes)) + "\n")
        print(f"capture: {base}.txt")

    def expect_exit(self, code, what):
        got = self.terminal.wait_exit()
        check(got == code, f"{what}: exit code {got}, expected {code}; stderr: {self.terminal.stderr()!r}")
        check(self.terminal.stderr() == "", f"{what}: the program complained: {self.terminal.stderr()!r}")
        self.expect_mode_restored(what)

    def expect_mode_restored(self, what):
        before, after = self.terminal.stty()
        check(before and before == after, f"{what}: the terminal's mode changed:\nbefore: {before}\nafter:  {after}")


def expect_layout(run):
    """The box as the template draws it: the caption in its top edge, the state text above the
    button, each inside the box, and the box in the middle of the terminal."""
    box = run.box
    check(box.caption == CAPTION, f"the top edge says {box.caption!r}")
    (state, state_col, state_row), (button, button_col, button_row) = box.texts
    check(state_row < button_row, "the state text is not above the button")
    for text, col, row in box.texts:
        check(box.left < col and col + len(text) <= box.right, f"{text!r} at column {col} sticks out of the box")
    # The template centres the state text and places the button in the middle: each stands with
    # as much room on its left as on its right.
    for text, col, _ in box.texts:
        free_left, free_right = col - box.left - 1, box.right - col - len(text)
        check(abs(free_left - free_right) <= 1, f"{text!r} is not centred: {free_left} cells left, {free_right} right")
    run.expect_centred("at start")


def expect_read_first(run):
    """A console screen reader hears the state before anything else: the state text is the first
    text the program writes, and the cursor (which a braille display follows) rests on it."""
    state, button = run.box.shown()
    raw = run.terminal.wait_for_output(lambda raw: all(t.encode() in raw for t in (state, CAPTION, button)),
                                       "the state, the caption and the button")
    first = raw.find(state.encode())
    check(first >= 0, f"the program never wrote {state!r} in one piece")
    for other in (CAPTION, button):
        check(first < raw.find(other.encode()), f"{other!r} was written before the state text")
    _, col, row = run.box.texts[0]
    # The cursor's last move may reach the terminal a moment after the box it follows.
    run.terminal.wait_for(lambda _: run.terminal.cursor() == (col, row),
                          f"the cursor on the state text at {(col, row)}")


def expect_button_highlighted(run):
    """The focused, default button stands out: on this colour terminal, in a colour of its own."""
    _, col, row = run.box.texts[1]
    line = run.terminal.lines(attributes=True)[row]
    check(re.search(r"\x1b\[[0-9;]*(4[0-7]|48;)[0-9;]*m\[ ", line),
          f"the button has no background colour of its own: {line!r}")


def start_on_keys(run):
    expect_layout(run)
    expect_read_first(run)
    expect_button_highlighted(run)
    run.act_and_follow(lambda: run.terminal.keys("Enter"), OFF, "after Enter on Disable")
    run.radio.expect(False, "after Enter on Disable")
    run.act_and_follow(lambda: run.terminal.keys("Space"), ON, "after Space on Enable")
    run.radio.expect(True, "after Space on Enable")
    # One tab stop: Tab leaves the focus on the button, which Space (the focused button's key,
    # where Enter would press the default one wherever the focus is) then presses.
    run.act_and_follow(lambda: run.terminal.keys("Tab", "Space"), OFF, "after Tab and Space on Disable")
    run.radio.expect(False, "after Tab and Space on Disable")
    expect_button_highlighted(run)
    # Alt and a key starts with an escape, as the Esc key does: it must neither close the dialog
    # nor act as its key. Only Space presses the button here, so the radio ends on.
    run.act_and_follow(lambda: run.terminal.keys("M-Space", "Space"), ON, "after Alt+Space and Space on Enable")
    run.terminal.keys("Escape")
    run.expect_exit(CANCELLED, "after Esc")
    run.radio.expect(True, "after Alt+Space, Space and Esc")


def start_off_outside_resize_click(run):
    expect_layout(run)
    run.act_and_follow(lambda: run.radio.switch(True), ON, "after the radio was switched on elsewhere")
    run.act_and_follow(lambda: run.radio.switch(False), OFF, "after the radio was switched off elsewhere")
    for columns, rows in ((101, 31), (80, 24)):
        before = (run.box.left, run.box.top)
        run.terminal.resize(columns, rows)
        lines = run.terminal.wait_for(lambda l: (b := box_of(l)) is not None and (b.left, b.top) != before
                                      and b.shown() == OFF, f"the box moving after a resize to {columns}x{rows}")
        run.box = box_of(lines)
        run.expect_centred(f"after a resize to {columns}x{rows}")
    run.act_and_follow(run.click_button, ON, "after a click on Enable")
    run.radio.expect(True, "after a click on Enable")
    run.terminal.keys("C-c")
    run.expect_exit(CANCELLED, "after Ctrl+C")


# name: (radio on at start, the scenario)
SCENARIOS = {
    "start-on-keys": (True, start_on_keys),
    "start-off-outside-resize-click": (False, start_off_outside_resize_click),
}


def main():
    args = scenario_arguments(RADIOS, SCENARIOS)

    start_on, scenario = SCENARIOS[args.scenario]
    tmp = tempfile.mkdtemp(prefix="radiolet-terminal-")
    started = []
    try:
        home, runtime = os.path.join(tmp, "home"), os.path.join(tmp, "run")
        os.mkdir(home, 0o700)
        os.mkdir(runtime, 0o700)
        # No display of any kind: the terminal is the only place the dialog can go.
        env = dict(inherited_env(), HOME=home, XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8")
        radio = RADIOS[args.radio](tmp, env, args.tool)
        started.append(radio)
        if not start_on:
            radio.switch(False)
        check(radio.is_on() == start_on, "the radio is not as the scenario starts")
        scenario(Run(tmp, radio.env, radio, args, ON if start_on else OFF, started))
    finally:
        for s in reversed(started):
            s.stop()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"{args.radio} {args.scenario}: passed")


if __name__ == "__main__":
    run_test(main)
