#!/usr/bin/python3
"""Radiolet's dialog on a real display, read the way a screen reader reads it.

One scenario per run, on one radio (the simulated one or BlueZ's mock), on a desktop of its
own: see SCENARIOS at the end.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop  # noqa: E402
from dialog_units import DialogUnits  # noqa: E402
from processes import DEADLINE, check  # noqa: E402
from radios import RADIOS  # noqa: E402
from script import run_test, scenario_arguments  # noqa: E402

# What the dialog's template says: its caption, its font, its size and its controls' rectangles
# (x, y, width, height), all in dialog units.
CAPTION = "Radiolet"
TEMPLATE_FONT = ("MS Sans Serif", 8)
# GTK's default text size, at which the template's font is taken as written.
DEFAULT_DESKTOP_POINTS = 10
# What the program's style leaves between a button's edge and its caption, on either side.
BUTTON_PADDING = 4
TEMPLATE_SIZE = (105, 45)
LABEL_RECT = (16, 7, 73, 8)
BUTTON_RECT = (28, 24, 50, 14)

ON = ("Bluetooth is enabled.", "Disable")
OFF = ("Bluetooth is disabled.", "Enable")
CANCELLED = 2


class Run:
    """The program started on the desktop with the radio, its dialog found."""

    def __init__(self, desktop, radio, args):
        self.desktop, self.radio, self.args = desktop, radio, args
        self.program = desktop.launch([args.program], radio.env)
        self.dialog = desktop.watch.wait_for_dialog(self.program.pid, self.program.pidfd)
        self.window = desktop.x.toplevel_of(self.program.pid, desktop.waiter, self.program.pidfd)

    def expect_texts(self, expected, what):
        check(self.dialog.texts() == expected, f"{what}: showing {self.dialog.texts()}, expected {expected}")

    def act_and_follow(self, action, expected):
        """Does action, then waits until the texts show expected and a screen reader heard so."""
        mark, before = self.desktop.watch.mark(), self.dialog.texts()
        check(before != expected, f"already showing {expected} before the action")
        action()
        self.desktop.watch.wait_for_texts(self.dialog, before, expected, mark, self.program.pidfd)

    def click(self):
        x, y = self.dialog.button_centre()
        self.desktop.input("mousemove", str(x), str(y), "click", "1")

    def key(self, name):
        # Without a window manager nothing gives the window the keyboard: the test does, as
        # a window manager would when the window is clicked or mapped.
        self.desktop.input("windowfocus", str(self.window.id), "key", name)

    def expect_exit(self, code, what):
        got, stderr = self.program.wait_exit()
        check(got == code, f"{what}: exit code {got}, expected {code}; stderr: {stderr.strip()!r}")
        check(stderr == "", f"{what}: the program complained: {stderr.strip()!r}")

    def screenshot(self):
        path = os.path.join(self.args.artifacts, f"dialog-{self.radio.name}-{self.args.scenario}.png")
        self.desktop.screenshot(self.window.id, path)
        print(f"screenshot: {path}")


def expect_centred(run):
    """The dialog stands in the middle of the screen (no window manager: the work area is the
    whole screen and the frame is the window), as the X server and the screen reader see it."""
    width, height = run.desktop.x.size()
    x, y, w, h = run.desktop.x.frame(run.window)
    check((x, y) == (width // 2 - w // 2, height // 2 - h // 2),
          f"window at {x},{y} size {w}x{h}: not centred on {width}x{height}")
    check(run.dialog.extents() == (x, y, w, h), f"the screen reader sees the frame at {run.dialog.extents()}")
    # Both controls lie inside the window, so neither text is cut by its edge.
    for part in (run.dialog.label, run.dialog.button):
        e = part.queryComponent().getExtents(0)
        check(x <= e.x and e.x + e.width <= x + w and y <= e.y and e.y + e.height <= y + h,
              f"{part.getRoleName()} at {e.x},{e.y} {e.width}x{e.height} sticks out of the window")
    # The static text is centred in its rectangle: as much room left of its first character as
    # right of its last.
    label = run.dialog.label.queryComponent().getExtents(0)
    text = run.dialog.label.queryText()
    first = text.getCharacterExtents(0, 0)
    last = text.getCharacterExtents(text.characterCount - 1, 0)
    left_gap, right_gap = first[0] - label.x, label.x + label.width - (last[0] + last[2])
    check(left_gap >= 0 and right_gap >= 0 and abs(left_gap - right_gap) <= 1,
          f"the label's text is not centred: {left_gap} px left of it, {right_gap} px right")


def template_units(desktop):
    """Dialog units of the template's font on the desktop: its 8 points are meant for GTK's
    default text of 10 points, and grow or shrink with gtk-font-name; the screen's resolution
    (Xft/DPI, which GNOME's text scaling sets) applies to both."""
    points = TEMPLATE_FONT[1]
    if "gtk-font-name" in desktop.settings:
        points = points * float(desktop.settings["gtk-font-name"].split()[-1]) / DEFAULT_DESKTOP_POINTS
    dpi = desktop.xsettings.get("Xft/DPI", 96 * 1024) / 1024
    return DialogUnits(TEMPLATE_FONT[0], points, dpi)


def expect_frame_centred(run):
    """Under a window manager the frame it draws (_NET_FRAME_EXTENTS around the window) stands
    in the middle of the work area, within 2 px, as the dialog's own rectangle is meant to."""
    extents = run.desktop.x.frame_extents(run.window)
    check(extents and any(extents), f"the window manager put no frame around the window: {extents}")
    left, right, top, bottom = extents
    x, y, w, h = run.desktop.x.frame(run.window)
    frame = (x - left, y - top, w + left + right, h + top + bottom)
    ax, ay, aw, ah = run.desktop.x.work_area()
    centre = (frame[0] + frame[2] / 2, frame[1] + frame[3] / 2)
    wanted = (ax + aw / 2, ay + ah / 2)
    check(abs(centre[0] - wanted[0]) <= 2 and abs(centre[1] - wanted[1]) <= 2,
          f"the frame {frame} is centred at {centre}, the work area {ax, ay, aw, ah} at {wanted}")


def expect_template_window(run):
    """The window is titled and sized from the template, in dialog units of the template's font
    (grown with the desktop's text) as fontconfig resolves it here, with each control at its
    rectangle; and it cannot be resized."""
    import pyatspi
    units = template_units(run.desktop)
    x, y, w, h = run.desktop.x.frame(run.window)
    size = (units.x(TEMPLATE_SIZE[0]), units.y(TEMPLATE_SIZE[1]))
    check((w, h) == size, f"the window is {w}x{h}, the template in its font {size[0]}x{size[1]}")
    for part, rect in ((run.dialog.label, LABEL_RECT), (run.dialog.button, BUTTON_RECT)):
        e = part.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        got, expected = (e.x - x, e.y - y, e.width, e.height), units.rect(*rect)
        check(got == expected, f"the {part.getRoleName()} is at {got} in the window, its rectangle {expected}")
    check(run.desktop.x.title(run.window) == CAPTION, f"the window is titled {run.desktop.x.title(run.window)!r}")
    check(run.dialog.frame.name == CAPTION, f"the screen reader names the window {run.dialog.frame.name!r}")
    # A dialog to the window manager too (a tiling one floats it rather than tiling it).
    types = run.desktop.x.window_types(run.window)
    check(types[:1] == ["_NET_WM_WINDOW_TYPE_DIALOG"], f"the window's types are {types}, not a dialog's")
    # The state line describes the button, the relation a screen reader follows to speak it.
    described_by = [r for r in run.dialog.button.getRelationSet()
                    if r.getRelationType() == pyatspi.RELATION_DESCRIBED_BY]
    check([r.getTarget(0) for r in described_by] == [run.dialog.label],
          "the button is not described by the state line")
    check(run.dialog.button.description == run.dialog.label.name,
          f"the button's description is {run.dialog.button.description!r}, the state line {run.dialog.label.name!r}")
    limits = run.desktop.x.size_limits(run.window)
    check(limits == ((w, h), (w, h)), f"the window lets a window manager resize it: limits {limits}, size {w}x{h}")
    check(not run.dialog.frame.getState().contains(pyatspi.STATE_RESIZABLE), "the screen reader calls it resizable")
    expect_texts_fit(run, units)


def expect_texts_fit(run, units):
    """Neither text is clipped: the label's characters all lie on one line inside its rectangle,
    and the button's caption in the font, with the button's 4 px of padding on each side, is no
    wider or taller than the button."""
    label = run.dialog.label.queryComponent().getExtents(0)
    text = run.dialog.label.queryText()
    boxes = [text.getCharacterExtents(i, 0) for i in range(text.characterCount)]
    check(boxes, "the label shows no text")
    for i, (x, y, w, h) in enumerate(boxes):
        check(label.x <= x and x + w <= label.x + label.width and label.y <= y and y + h <= label.y + label.height,
              f"character {i} of the label at {x},{y} {w}x{h} is outside its {label.width}x{label.height} rectangle")
    check(len({y for _, y, _, _ in boxes}) == 1, "the label's text breaks onto a second line")
    button = run.dialog.button.queryComponent().getExtents(0)
    width, height = units.text_size(run.dialog.button.name)
    check(width + 2 * BUTTON_PADDING <= button.width and height <= button.height,
          f"the caption {run.dialog.button.name!r} is {width}x{height}, the button {button.width}x{button.height}")


def expect_button_ready(run):
    """The button is the default one and has the keyboard focus from the start."""
    import pyatspi
    states = run.dialog.button_states()
    check(states.contains(pyatspi.STATE_IS_DEFAULT), "the button is not the default button")
    check(states.contains(pyatspi.STATE_FOCUSED), "the button does not have the focus")


def expect_icons(run):
    """The window carries the program's icon at both sizes the dialog sets (big and small),
    each a real picture: some pixels opaque, more than one colour."""
    icons = run.desktop.x.icons(run.window)
    check(set(icons) == {(32, 32), (16, 16)}, f"the window's icons are {sorted(icons)}, not 32x32 and 16x16")
    for size, pixels in icons.items():
        opaque = [p for p in pixels if p >> 24 == 0xFF]
        check(opaque and len(set(opaque)) > 1, f"the {size} icon is blank")


def start_on_click_and_keys(run):
    run.expect_texts(ON, "radio on at start")
    expect_centred(run)
    expect_template_window(run)
    expect_button_ready(run)
    expect_icons(run)
    run.screenshot()
    run.act_and_follow(run.click, OFF)
    run.radio.expect(False, "after a click on Disable")
    run.act_and_follow(lambda: run.key("Return"), ON)
    run.radio.expect(True, "after Enter on Enable")
    run.act_and_follow(lambda: run.key("space"), OFF)
    run.radio.expect(False, "after Space on Disable")
    run.key("Escape")
    run.expect_exit(CANCELLED, "after Esc")


def start_off_outside_switch(run):
    run.expect_texts(OFF, "radio off at start")
    expect_centred(run)
    expect_template_window(run)
    run.screenshot()
    run.act_and_follow(lambda: run.radio.switch(True), ON)
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    run.act_and_follow(run.dialog.press_by_action, ON)
    run.radio.expect(True, "after the screen reader's click on Enable")
    run.desktop.x.ask_to_close(run.window)
    run.expect_exit(CANCELLED, "after the window's close button")


def large_text(run):
    """On a desktop with large text (the usual low-vision setting) the window and its controls
    grow with it, and both texts still fit, whichever the state."""
    run.expect_texts(ON, "radio on at start")
    expect_template_window(run)
    expect_centred(run)
    run.screenshot()
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    expect_template_window(run)
    run.desktop.x.ask_to_close(run.window)
    run.expect_exit(CANCELLED, "after the window's close button")


def hung_daemon_presses(run):
    """bluetoothd stops answering: three presses each hand the switch on instead of waiting for it,
    the texts never claim a change that did not happen, and Esc closes the window at once."""
    run.expect_texts(ON, "radio on at start")
    run.radio.freeze()
    run.key("Return")
    run.expect_texts(ON, "after the first press on a BlueZ that does not answer")
    run.key("Return")
    run.key("Return")
    run.expect_texts(ON, "after three presses on a BlueZ that does not answer")
    run.key("Escape")
    # Each press used to hold the window for the whole switch budget (2 s), queued one after another.
    # Sanitizer builds get the same share of their longer deadline.
    limit = 1.0 * DEADLINE / 30
    got, stderr = run.program.wait_exit(timeout=limit)
    check(got == CANCELLED, f"after Esc: exit code {got}; stderr: {stderr.strip()!r}")
    check(stderr == "", f"the program complained: {stderr.strip()!r}")


def window_manager(run):
    """Under a real window manager (openbox): the frame is centred, the window is still sized
    from its template and a dialog, and the keyboard works without the test giving it focus."""
    run.expect_texts(ON, "radio on at start")
    expect_frame_centred(run)
    expect_template_window(run)
    expect_button_ready(run)
    run.act_and_follow(lambda: run.desktop.input("key", "space"), OFF)
    run.radio.expect(False, "after Space on Disable")
    run.desktop.input("key", "Escape")
    run.expect_exit(CANCELLED, "after Esc")


def blocked_enable(run):
    """A radio soft-blocked through rfkill (as desktops and airplane mode block it): one press of
    Enable lifts the block, the texts change once, to on, when the adapter is powered, and the
    adapter is made discoverable."""
    import pyatspi
    run.expect_texts(OFF, "soft-blocked at start")
    mark = run.desktop.watch.mark()
    run.act_and_follow(run.click, ON)
    run.radio.expect(True, "after Enable on a soft-blocked radio")
    label_changes = run.desktop.watch.count_since(mark, pyatspi.ROLE_LABEL, "object:text-changed:insert")
    check(label_changes == 1, f"the label changed {label_changes} times for one press")
    run.key("Escape")
    run.expect_exit(CANCELLED, "after Esc")


def hard_blocked_press(run):
    """A hardware switch holds the radio off: a press changes nothing, radiolet-radio says why, and
    once the switch is turned back the window follows the radio on."""
    run.expect_texts(OFF, "hard-blocked at start")
    run.click()
    code, stderr = run.radio.tool_run("on")
    check(code == 1, f"radiolet-radio on: exit {code}")
    check(stderr == "radiolet-radio: cannot switch the radio on: the radio is blocked by a hardware switch\n",
          f"radiolet-radio on said {stderr!r}")
    run.radio.expect(False, "after a press and radiolet-radio on")
    run.expect_texts(OFF, "after a press on a hard-blocked radio")
    # Turned back by hand: BlueZ's auto-enable powers the adapter, and the window follows it.
    run.act_and_follow(lambda: run.radio.block(False, False), ON)
    run.key("Escape")
    run.expect_exit(CANCELLED, "after Esc")


def outside_block(run):
    """A block applied from outside while the window is open (airplane mode, a hot key) turns the
    texts to disabled; Enable then lifts it again."""
    run.expect_texts(ON, "radio on at start")
    run.act_and_follow(lambda: run.radio.block(True, False), OFF)
    run.radio.expect(False, "after the block")
    run.act_and_follow(run.click, ON)
    run.radio.expect(True, "after Enable")
    run.key("Escape")
    run.expect_exit(CANCELLED, "after Esc")


def silent_window_manager(run):
    """A window manager that says it tells frame sizes and then does not: the dialog still
    opens, placed as where nothing frames it (centred as it is), and works."""
    run.expect_texts(ON, "radio on at start")
    expect_centred(run)
    expect_template_window(run)
    run.act_and_follow(lambda: run.radio.switch(False), OFF)
    run.desktop.x.ask_to_close(run.window)
    run.expect_exit(CANCELLED, "after the window's close button")


# name: (radio on at start, the desktop (Desktop's arguments), the scenario)
SCENARIOS = {
    "start-on-click-and-keys": (True, {}, start_on_click_and_keys),
    "start-off-outside-switch": (False, {}, start_off_outside_switch),
    # The usual low-vision setting: a larger interface font.
    "large-text": (True, {"settings": {"gtk-font-name": "Sans 16"}}, large_text),
    # GNOME's text scaling (1.5 here): a higher resolution for all text, fonts as they are.
    "text-scaling": (True, {"xsettings": {"Xft/DPI": 144 * 1024}}, large_text),
    "window-manager": (True, {"window_manager": "openbox"}, window_manager),
    "silent-window-manager": (True, {"window_manager": "silent"}, silent_window_manager),
    "hung-daemon-presses": (True, {}, hung_daemon_presses),
    "blocked-enable": (False, {}, blocked_enable),
    "hard-blocked-press": (False, {}, hard_blocked_press),
    "outside-block": (True, {}, outside_block),
}


def main():
    args = scenario_arguments(RADIOS, SCENARIOS)

    start_on, desktop_kind, scenario = SCENARIOS[args.scenario]
    with Desktop(**desktop_kind) as desktop:
        radio = RADIOS[args.radio](desktop.tmp, desktop.env, args.tool)
        desktop.keep(radio)
        if not start_on:
            radio.switch(False)
        check(radio.is_on() == start_on, "the radio is not as the scenario starts")
        scenario(Run(desktop, radio, args))
    print(f"{args.radio} {args.scenario}: passed")


if __name__ == "__main__":
    run_test(main)
