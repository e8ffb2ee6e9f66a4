#!/usr/bin/python3
"""What a blind user hears of Radiolet: Orca itself, on a desktop of the test's own, with the
window opened on a radio that is on, then switched off and on from elsewhere, then once by a
key press. After each change Orca must say the new state line, not only the button's name.
With --wayland, all of it under weston with a keyboard (and no X display) instead of X11."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop  # noqa: E402
from processes import TestFailure  # noqa: E402
from radios import SimRadio  # noqa: E402
from screen_reader import ScreenReader  # noqa: E402
from script import run_test  # noqa: E402
from wayland_desktop import WaylandDesktop  # noqa: E402

CAPTION = "Radiolet"
ON = ("Bluetooth is enabled.", "Disable")
OFF = ("Bluetooth is disabled.", "Enable")


def spoke(utterances, text):
    """Whether one utterance says text (Orca adds the role and punctuation around names)."""
    return any(text in said for said in utterances)


def window_settled(dialog):
    """The window is active with the focus on its button, as the desktop leaves a new window."""
    import pyatspi
    for part in (dialog.frame, dialog.button):
        part.clear_cache()
    return (dialog.frame.getState().contains(pyatspi.STATE_ACTIVE)
            and dialog.button.getState().contains(pyatspi.STATE_FOCUSED))


def expect_heard(reader, mark, texts, what):
    reader.wait_for(lambda said: all(spoke(said, text) for text in texts), f"{what}: Orca to say {texts}", mark)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--artifacts", required=True)
    parser.add_argument("--wayland", action="store_true")
    args = parser.parse_args()

    # A window manager (or the compositor) gives the new window the keyboard, as on a user's desktop.
    desktop_made = WaylandDesktop(keyboard=True) if args.wayland else Desktop(window_manager="openbox")
    with desktop_made as desktop:
        radio = SimRadio(desktop.tmp, desktop.env, args.tool)
        desktop.keep(radio)
        if args.wayland:
            reader = ScreenReader(desktop, os.path.join(args.artifacts, "wayland-screen-reader"),
                                  x_display=desktop.weston.x_display)
        else:
            reader = ScreenReader(desktop, os.path.join(args.artifacts, "screen-reader"))

        # Opening: the caption, the state line and the focused button, as for any dialog.
        mark = reader.mark()
        program = desktop.launch([args.program], radio.env)
        dialog = desktop.watch.wait_for_dialog(program.pid, program.pidfd)
        window = None if args.wayland else desktop.x.toplevel_of(program.pid, desktop.waiter, program.pidfd)
        expect_heard(reader, mark, (CAPTION, ON[0], ON[1]), "on opening")
        said = reader.said_since(mark)
        if not any(CAPTION in s and "dialog" in s for s in said):
            raise TestFailure(f"Orca does not call the window a dialog: {said}")
        # Orca goes on with the window's arrival (its activation, the focus) after it has spoken:
        # a change made meanwhile reads to it as what it already presented, and the new button
        # name goes unsaid. A user's next change comes after that; so does the test's.
        reader.wait_until_settled("the window presented", also=lambda: window_settled(dialog))


        for action, texts, what in (
                (lambda: radio.switch(False), OFF, "switched off elsewhere"),
                (lambda: radio.switch(True), ON, "switched on elsewhere"),
                (lambda: desktop.input("key", "space"), OFF, "Space on Disable")):
            mark = reader.mark()
            action()
            expect_heard(reader, mark, texts, what)
            said = reader.said_since(mark)
            # Heard as a change, not because the window was presented afresh.
            if spoke(said, CAPTION):
                raise TestFailure(f"{what}: Orca presented the whole window again: {said}")
            if dialog.texts() != texts:
                raise TestFailure(f"{what}: Orca said {texts} but the window shows {dialog.texts()}")
            reader.wait_until_settled(what)
        print(f"Orca said: {reader.said_since(0)}")
        if args.wayland:
            desktop.input("key", "Escape")
        else:
            desktop.x.ask_to_close(window)
        code, stderr = program.wait_exit()
        if code != 2:
            raise TestFailure(f"exit code {code} after closing; stderr: {stderr.strip()!r}")
    print("screen reader: passed")


if __name__ == "__main__":
    run_test(main)
