#!/usr/bin/python3
"""Radiolet's dialog under a real Wayland compositor (weston), with no X display at all, read
the way a screen reader reads it. One scenario per run, on one radio: see SCENARIOS at the end.

What differs from X11: the compositor places the window (nothing to centre), GTK draws its own
title bar with a close button inside the window, the window has no icon a desktop could read,
and weston's headless backend has no seat: no keyboard, no window ever active. The keyboard's
scenario runs weston with the seat of its X11 backend (see weston.py).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio  # noqa: E402

import bus  # noqa: E402
from bare_window import expect_no_more_than_bare, messages_of_bare_window  # noqa: E402
from dialog_test import (BUTTON_RECT, CANCELLED, CAPTION, DEFAULT_DESKTOP_POINTS, LABEL_RECT, OFF, ON,  # noqa: E402
                         TEMPLATE_FONT, TEMPLATE_SIZE, Run, expect_button_ready, expect_texts_fit)
from dialog_units import DialogUnits  # noqa: E402
from processes import check  # noqa: E402
from radios import RADIOS  # noqa: E402
from script import run_test, scenario_arguments  # noqa: E402
from wayland_desktop import WaylandDesktop  # noqa: E402
from weston import HEIGHT, WIDTH, ToplevelNames  # noqa: E402

# The desktop entry a Wayland desktop finds the window's name and icon by: the window's
# application id is the entry's file name without ".desktop".
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


class WaylandRun(Run):
    """The program started on the Wayland desktop with the radio, its dialog found. There is
    no X window to look up: everything is read through the accessibility bus."""

    def __init__(self, desktop, radio, args):
        self.desktop, self.radio, self.args = desktop, radio, args
        self.toplevel_names = desktop.keep(ToplevelNames(desktop.weston, desktop.waiter))
        # Before the program starts: what a bare GTK window says here is the measure of its stderr.
        self.bare_messages = messages_of_bare_window(desktop)
        self.program = desktop.launch([args.program], radio.env)
        self.dialog = desktop.watch.wait_for_dialog(self.program.pid, self.program.pidfd)
        self.window = None

    def key(self, name):
        # The compositor gave the new window the keyboard: keys go where a user's would.
        self.desktop.input("key", name)

    def close_by_title_bar(self):
        """The close button of the title bar GTK draws, as a user clicks it (through its action)."""
        check(self.dialog.title_bar, "the window has no title bar with a close button")
        _, close = self.dialog.title_bar
        action = close.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        check("click" in names, f"the close button offers {names}, no click")
        action.doAction(names.index("click"))

    def expect_exit(self, code, what):
        got, stderr = self.program.wait_exit()
        check(got == code, f"{what}: exit code {got}, expected {code}; stderr: {stderr.strip()!r}")
        expect_no_more_than_bare(stderr, self.bare_messages, what)

    def screenshot(self):
        path = os.path.join(self.args.artifacts, f"wayland-dialog-{self.radio.name}-{self.args.scenario}.png")
        self.desktop.screenshot(path)
        check(png_size(path) == (WIDTH, HEIGHT), f"the screenshot {path} is {png_size(path)}, not the output's size")
        print(f"screenshot: {path}")


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    check(header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def wayland_template_units():
    """Dialog units of the template's font as GTK takes the desktop's text under Wayland: from
    GNOME's interface settings (GSettings; on this desktop their defaults), not from XSETTINGS."""
    interface = Gio.Settings.new("org.gnome.desktop.interface")
    desktop_points = float(interface.get_string("font-name").split()[-1])
    dpi = 96 * interface.get_double("text-scaling-factor")
    return DialogUnits(TEMPLATE_FONT[0], TEMPLATE_FONT[1] * desktop_points / DEFAULT_DESKTOP_POINTS, dpi)


def expect_wayland_window(run):
    """A dialog named from the template, whose title bar (GTK's own under Wayland) comes first in
    its tree and is not taken for the dialog's texts; the area below it is the template's size
    in dialog units, with each control at its rectangle; the button is the default one."""
    import pyatspi
    from accessibility import descendants
    frame = run.dialog.frame
    check(frame.getRole() == pyatspi.ROLE_DIALOG, f"the window's role is {frame.getRoleName()}")
    check(frame.name == CAPTION, f"the screen reader names the window {frame.name!r}")
    check(run.dialog.title_bar, "GTK drew no title bar with a close button in the window")
    title, close = run.dialog.title_bar
    check(title.name == CAPTION, f"the title bar says {title.name!r}")
    first_label = next(a for a in descendants(frame) if a.getRole() == pyatspi.ROLE_LABEL)
    check(first_label.name == CAPTION, f"the first label in the window says {first_label.name!r}, not the title")
    check(close not in (run.dialog.button,) and close.name != run.dialog.button.name,
          "the title bar's close button was taken for the dialog's button")
    check(not frame.getState().contains(pyatspi.STATE_RESIZABLE), "the screen reader calls it resizable")
    entries = [name[:-len(".desktop")] for name in os.listdir(DATA) if name.endswith(".desktop")]
    app_id = run.toplevel_names.app_id_of(CAPTION)
    check([app_id] == entries, f"the window's application id is {app_id!r}, the desktop entries {entries}")

    units = wayland_template_units()
    content = run.dialog.label.parent
    check(run.dialog.button.parent == content, "the label and the button are not in one area")
    c = content.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
    size = (units.x(TEMPLATE_SIZE[0]), units.y(TEMPLATE_SIZE[1]))
    check((c.width, c.height) == size, f"the dialog's area is {c.width}x{c.height}, the template {size}")
    for part, rect in ((run.dialog.label, LABEL_RECT), (run.dialog.button, BUTTON_RECT)):
        e = part.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        got, expected = (e.x - c.x, e.y - c.y, e.width, e.height), units.rect(*rect)
        check(got == expected, f"the {part.getRoleName()} is at {got} in the dialog, its rectangle {expected}")
    check(run.dialog.button_states().contains(pyatspi.STATE_IS_DEFAULT), "the button is not the default button")


def press_and_follow_report(run, expected):
    """A press through the button's action switches the radio, and the texts follow only once
    the stack reports it. With BlueZ the daemon is held while the press goes out: the program's
    Set is seen on the bus, the texts stay as they were, and turn once the daemon answers."""
    if run.radio.name != "bluez":
        run.act_and_follow(run.dialog.press_by_action, expected)
        return
    before = run.dialog.texts()
    rule = f"type='method_call',interface='org.freedesktop.DBus.Properties',member='Set',path='{run.radio.ADAPTER}'"
    calls = bus.CallWatch(run.radio.env["DBUS_SYSTEM_BUS_ADDRESS"], rule, run.desktop.waiter)
    try:
        run.radio.freeze()
        mark = run.desktop.watch.mark()
        run.dialog.press_by_action()
        run.desktop.waiter.until(lambda: any(c[1] == "Set" for c in calls.seen()), "the press's Set on the bus",
                                 ends_early=run.program.pidfd)
        # Asked of the program's window thread, so answered only after the press's handler returned.
        run.expect_texts(before, "after the press, before BlueZ reported anything")
        run.radio.thaw()
        run.desktop.watch.wait_for_texts(run.dialog, before, expected, mark, run.program.pidfd)
    finally:
        calls.close()
        run.radio.thaw()


def seatless(run):
    """On weston's headless backend, with no seat: the screen reader's presses and outside
    switches are followed, and the title bar's close button ends the dialog."""
    run.expect_texts(ON, "radio on at start")
    expect_wayland_window(run)
    run.screenshot()
    press_and_follow_report(run, OFF)
    run.radio.expect(False, "after the screen reader's click on Disable")
    run.act_and_follow(lambda: run.radio.switch(True), ON)
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    press_and_follow_report(run, ON)
    run.radio.expect(True, "after the screen reader's click on Enable")
    run.close_by_title_bar()
    run.expect_exit(CANCELLED, "after the title bar's close button")


def keyboard(run):
    """On weston with a keyboard: the new window has the focus on its default button, Tab keeps
    it there (the title bar's close button is no tab stop of the dialog), Space and Enter press
    it, an outside switch is followed, Esc closes the dialog."""
    import pyatspi
    run.expect_texts(ON, "radio on at start")
    expect_wayland_window(run)
    expect_button_ready(run)
    run.key("Tab")
    run.act_and_follow(lambda: run.key("space"), OFF)
    run.dialog.button.clear_cache()
    check(run.dialog.button_states().contains(pyatspi.STATE_FOCUSED), "the button lost the focus to Tab")
    run.radio.expect(False, "after Space on Disable")
    run.act_and_follow(lambda: run.key("Return"), ON)
    run.radio.expect(True, "after Enter on Enable")
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    run.key("Escape")
    run.expect_exit(CANCELLED, "after Esc")


def large_text(run):
    """GNOME's text scaling, which reaches GTK under Wayland through GSettings (no XSETTINGS
    there): the window and its controls grow with it, and both texts still fit either way."""
    run.expect_texts(ON, "radio on at start")
    expect_wayland_window(run)
    expect_texts_fit(run, wayland_template_units())
    run.screenshot()
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    expect_texts_fit(run, wayland_template_units())
    run.close_by_title_bar()
    run.expect_exit(CANCELLED, "after the title bar's close button")


# name: (the desktop (WaylandDesktop's arguments), the scenario)
SCENARIOS = {
    "seatless": ({}, seatless),
    "keyboard": ({"keyboard": True}, keyboard),
    "text-scaling": ({"interface": {"text-scaling-factor": "1.5"}}, large_text),
    "large-text": ({"interface": {"font-name": "'Cantarell 16'"}}, large_text),
}


def main():
    args = scenario_arguments(("sim", "bluez"), SCENARIOS)

    desktop_kind, scenario = SCENARIOS[args.scenario]
    with WaylandDesktop(**desktop_kind) as desktop:
        radio = RADIOS[args.radio](desktop.tmp, desktop.env, args.tool)
        desktop.keep(radio)
        check(radio.is_on(), "the radio is not on as the scenario starts")
        scenario(WaylandRun(desktop, radio, args))
    print(f"wayland {args.radio} {args.scenario}: passed")


if __name__ == "__main__":
    run_test(main)
