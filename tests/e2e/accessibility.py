"""The dialog as a screen reader sees it, through the accessibility bus (AT-SPI).

Import this only after DISPLAY and DBUS_SESSION_BUS_ADDRESS name the test's own display and
session bus: the AT-SPI library finds its bus from them once, when it starts.
"""

import pyatspi

from processes import DEADLINE, TestFailure

# What announces a change of a label's text or a button's name.
TEXT_EVENTS = ("object:text-changed", "object:property-change:accessible-name")
# What announces a new application or window on the desktop.
APPEAR_EVENTS = ("object:children-changed", "window:create", "object:state-changed:showing",
                 "object:state-changed:visible", "window:activate")


def descendants(accessible):
    for child in accessible:
        if child is None:
            continue
        yield child
        yield from descendants(child)


class Dialog:
    """The program's dialog window with its one label and one push button. title_bar: where
    GTK draws its own title bar in the window (under Wayland), that bar's title label and close
    button; else None."""

    def __init__(self, app, frame, label, button, title_bar=None):
        self.app, self.frame, self.label, self.button = app, frame, label, button
        self.title_bar = title_bar

    def texts(self):
        """(label text, button name), asked of the program now rather than remembered from an
        earlier event."""
        for accessible in (self.label, self.button):
            accessible.clear_cache()
        return self.label.name, self.button.name

    def extents(self):
        """The frame's (x, y, width, height) on the screen."""
        e = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def button_centre(self):
        e = self.button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x + e.width // 2, e.y + e.height // 2

    def button_states(self):
        return self.button.getState()

    def press_by_action(self):
        """The button's "click" action, as a screen reader's user presses it."""
        action = self.button.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == "click":
                action.doAction(i)
                return
        raise TestFailure("the button offers no click action")


def title_bar_of(frame):
    """(index of the bar among the frame's children, title label, close button) of the title bar GTK draws inside frame (a header bar, as
    under Wayland), or None. The bar is the frame's child that shows the frame's own name: it
    comes first in the tree, before the window's own texts and buttons."""
    for i, child in enumerate(frame):
        if child is None:
            continue
        parts = list(descendants(child))
        titles = [a for a in parts if a.getRole() == pyatspi.ROLE_LABEL and a.name == frame.name]
        closes = [a for a in parts if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        if titles and len(closes) == 1:
            return i, titles[0], closes[0]
    return None


def find_dialog(pid):
    """The program's dialog once its window is showing with a label and a button of its own
    (those of a title bar that GTK draws in the window aside), else None.
    Its window must have the role dialog: that is what makes a screen reader present it as one
    (its caption, its texts, then the focused button)."""
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None or app.get_process_id() != pid:
            continue
        for frame in app:
            if frame is None or frame.getRole() != pyatspi.ROLE_DIALOG:
                continue
            if not frame.getState().contains(pyatspi.STATE_SHOWING):
                continue
            bar = title_bar_of(frame)
            own = [a for i, child in enumerate(frame) if child is not None and (bar is None or i != bar[0])
                   for a in [child, *descendants(child)]]
            labels = [a for a in own if a.getRole() == pyatspi.ROLE_LABEL]
            buttons = [a for a in own if a.getRole() == pyatspi.ROLE_PUSH_BUTTON]
            if len(labels) == 1 and len(buttons) == 1:
                return Dialog(app, frame, labels[0], buttons[0], bar[1:] if bar else None)
    return None


def top_levels(pid):
    """(role, name) of each window the program shows a screen reader, to say what was found
    instead of a dialog."""
    windows = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            windows += [(w.getRoleName(), w.name) for w in app if w is not None]
    return windows


class Watch:
    """Every AT-SPI event of the types above, noted by the role of its source and handed to
    waiter.poke. Made before the program starts: the program's accessibility bridge sends
    only the events it knows a listener for, and it learns of listeners when it starts."""

    def __init__(self, waiter, events=APPEAR_EVENTS + TEXT_EVENTS):
        self.waiter, self.events = waiter, events
        self.heard = []
        pyatspi.Registry.registerEventListener(self._on_event, *self.events)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_event, *self.events)

    def _on_event(self, event):
        try:
            role = event.source.getRole()
        except Exception:  # the source may be gone already
            role = None
        self.heard.append((event.type, role))
        self.waiter.poke()

    def mark(self):
        """A point in the events heard, for heard_since."""
        return len(self.heard)

    def heard_since(self, mark, role, types=TEXT_EVENTS):
        return any(r == role and t.startswith(types) for t, r in self.heard[mark:])

    def count_since(self, mark, role, event_type):
        """How many events of the type came from an accessible of the role since the mark."""
        return sum(1 for t, r in self.heard[mark:] if r == role and t == event_type)

    def wait_for_dialog(self, pid, pidfd, timeout=DEADLINE):
        found = []

        def done():
            if not found:
                dialog = find_dialog(pid)
                if dialog:
                    found.append(dialog)
            return bool(found)

        try:
            self.waiter.until(done, "the dialog on the accessibility bus", timeout, ends_early=pidfd)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; the program's windows: {top_levels(pid)}") from None
        return found[0]

    def wait_for_texts(self, dialog, before, expected, since, pidfd, timeout=DEADLINE):
        """Waits until the label and the button show expected = (label text, button name)
        and a screen reader has been told of each that differs from before (an event from
        the label, one from the button, heard after the mark since)."""
        def done():
            if dialog.texts() != expected:
                return False
            label_heard = expected[0] == before[0] or self.heard_since(since, pyatspi.ROLE_LABEL)
            button_heard = expected[1] == before[1] or self.heard_since(since, pyatspi.ROLE_PUSH_BUTTON)
            return label_heard and button_heard

        try:
            self.waiter.until(done, f"texts {expected}", timeout, ends_early=pidfd)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; showing {dialog.texts()}, heard {self.heard[since:]}") from None
