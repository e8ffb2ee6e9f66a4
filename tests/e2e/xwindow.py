"""The program's top-level window as the X server sees it: where it is, and closing it the
way a window manager's close button does (WM_DELETE_WINDOW)."""

import os
import struct

from Xlib import X, Xatom, Xutil, display, error
from Xlib.protocol import event

from processes import TestFailure


class XScreen:
    def __init__(self, name):
        self.display = display.Display(name)
        self.root = self.display.screen().root
        self._pid = self.display.intern_atom("_NET_WM_PID")

    def close(self):
        self.display.close()

    def serve_xsettings(self, settings):
        """Acts as the desktop's XSETTINGS manager (as GNOME's settings daemon is) for as long
        as this connection lasts, with settings {name: int or str}, e.g. {"Xft/DPI": 147456}.
        GTK programs started afterwards read them at start."""
        def padded(data):
            return data + b"\0" * ((4 - len(data) % 4) % 4)

        body = b""
        for name, value in settings.items():
            key = name.encode()
            kind = 0 if isinstance(value, int) else 1
            body += struct.pack("<BBH", kind, 0, len(key)) + padded(key) + struct.pack("<I", 0)
            if kind == 0:
                body += struct.pack("<i", value)
            else:
                text = value.encode()
                body += struct.pack("<I", len(text)) + padded(text)
        # Little-endian, serial 0, then the settings.
        data = struct.pack("<B3xII", 0, 0, len(settings)) + body
        owner = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        kind = self.display.intern_atom("_XSETTINGS_SETTINGS")
        owner.change_property(kind, kind, 8, data)
        owner.set_selection_owner(self.display.intern_atom(f"_XSETTINGS_S{self.display.get_default_screen()}"),
                                  X.CurrentTime)
        self.display.sync()
        self._xsettings_owner = owner

    def pretend_window_manager(self):
        """Claims, as a window manager does, to answer _NET_REQUEST_FRAME_EXTENTS, and then
        never answers it (nor manages any window): a hung or half-written window manager."""
        check = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        supporting = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        for window in (self.root, check):
            window.change_property(supporting, Xatom.WINDOW, 32, [check.id])
        check.change_property(self.display.intern_atom("_NET_WM_NAME"), self.display.intern_atom("UTF8_STRING"),
                              8, b"silent")
        self.root.change_property(self.display.intern_atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                  [self.display.intern_atom("_NET_REQUEST_FRAME_EXTENTS")])
        self.display.sync()
        self._pretended_check = check

    def wait_for_window_manager(self, waiter, pidfd):
        """Returns once a window manager has taken the screen (it names its check window on
        the root, _NET_SUPPORTING_WM_CHECK); fails when the process behind pidfd ends first."""
        check = self.display.intern_atom("_NET_SUPPORTING_WM_CHECK")
        try:
            self._until_events(waiter, X.PropertyChangeMask,
                               lambda: self.root.get_full_property(check, Xatom.WINDOW) is not None,
                               "the window manager", pidfd)
        finally:
            os.close(pidfd)

    def _until_events(self, waiter, root_events, condition, what, pidfd):
        """Waits until condition() holds, looked at again after every X event that comes, the root
        listening for root_events meanwhile; fails when pidfd ends first."""
        import gi
        gi.require_version("GLib", "2.0")
        from gi.repository import GLib

        self.root.change_attributes(event_mask=root_events)
        self.display.sync()

        def on_events(*_):
            while self.display.pending_events():
                self.display.next_event()
            waiter.poke()
            return GLib.SOURCE_CONTINUE

        source = GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, self.display.fileno(), GLib.IOCondition.IN, on_events)
        try:
            waiter.until(condition, what, ends_early=pidfd)
        finally:
            GLib.source_remove(source)
            self.root.change_attributes(event_mask=X.NoEventMask)
            self.display.sync()

    def frame_extents(self, window):
        """(left, right, top, bottom) that the window manager's frame adds around window
        (_NET_FRAME_EXTENTS), or None where no window manager says."""
        prop = window.get_full_property(self.display.intern_atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        return tuple(prop.value) if prop and len(prop.value) == 4 else None

    def window_types(self, window):
        """The names of the window types that window gives itself (_NET_WM_WINDOW_TYPE)."""
        prop = window.get_full_property(self.display.intern_atom("_NET_WM_WINDOW_TYPE"), Xatom.ATOM)
        return [self.display.get_atom_name(atom) for atom in (prop.value if prop else [])]

    def work_area(self):
        """(x, y, width, height) of the first desktop's work area (_NET_WORKAREA), else the screen."""
        prop = self.root.get_full_property(self.display.intern_atom("_NET_WORKAREA"), Xatom.CARDINAL)
        if prop and len(prop.value) >= 4:
            return tuple(prop.value[:4])
        return (0, 0, *self.size())

    def size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    def toplevel_of(self, pid, waiter=None, pidfd=None):
        """The one mapped top-level window that the process pid owns. With a waiter, waits for
        it to be mapped (a window manager maps it a moment after the program asks), failing
        when pidfd (the program's) ends first."""
        if waiter is None:
            found = self._mapped_of(pid)
            if len(found) != 1:
                raise TestFailure(f"expected one mapped window of pid {pid}, found {len(found)}")
            return found[0]
        # Told of windows appearing and of the window manager's client list changing on the
        # root, and of each of the program's windows being mapped on the window itself.
        watched, found = set(), []

        def done():
            for window in self._owned_by(pid):
                if window.id not in watched:
                    watched.add(window.id)
                    window.change_attributes(event_mask=X.StructureNotifyMask)
            self.display.sync()
            found[:] = self._mapped_of(pid)
            return len(found) == 1

        self._until_events(waiter, X.SubstructureNotifyMask | X.PropertyChangeMask, done,
                           f"one mapped window of pid {pid}", pidfd)
        return found[0]

    def _owned_by(self, pid):
        # Under a window manager the windows are in its frames, and its client list names them.
        clients = self.root.get_full_property(self.display.intern_atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        candidates = ([self.display.create_resource_object("window", w) for w in clients.value] if clients
                      else self.root.query_tree().children)
        owned = []
        for window in candidates:
            try:
                owner = window.get_full_property(self._pid, Xatom.CARDINAL)
            except error.BadWindow:  # gone since the list was read
                continue
            if owner and owner.value[0] == pid:
                owned.append(window)
        return owned

    def _mapped_of(self, pid):
        mapped = []
        for window in self._owned_by(pid):
            try:
                if window.get_attributes().map_state == X.IsViewable:
                    mapped.append(window)
            except error.BadWindow:
                pass
        return mapped

    def frame(self, window):
        """(x, y, width, height) of window on the screen."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def title(self, window):
        """The window's title as a desktop reads it (_NET_WM_NAME), or None."""
        prop = window.get_full_property(self.display.intern_atom("_NET_WM_NAME"),
                                        self.display.intern_atom("UTF8_STRING"))
        return bytes(prop.value).decode() if prop else None

    def size_limits(self, window):
        """((min width, min height), (max width, max height)) that the window asks the window
        manager to keep it within (WM_NORMAL_HINTS); None for a limit it does not set."""
        hints = window.get_wm_normal_hints()
        if hints is None:
            return None, None
        smallest = (hints.min_width, hints.min_height) if hints.flags & Xutil.PMinSize else None
        largest = (hints.max_width, hints.max_height) if hints.flags & Xutil.PMaxSize else None
        return smallest, largest

    def icons(self, window):
        """The window's icons as the desktop reads them (_NET_WM_ICON): {(width, height): pixels},
        each pixel 0xAARRGGBB."""
        prop = window.get_full_property(self.display.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL, sizehint=1 << 16)
        data = list(prop.value) if prop else []
        icons = {}
        while len(data) >= 2:
            width, height = data[0], data[1]
            icons[(width, height)] = data[2:2 + width * height]
            data = data[2 + width * height:]
        return icons

    def ask_to_close(self, window):
        """What a window manager sends when the user clicks the close button."""
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        offered = window.get_wm_protocols() or []
        if delete not in offered:
            raise TestFailure("the window does not take WM_DELETE_WINDOW")
        message = event.ClientMessage(window=window, client_type=protocols,
                                      data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.display.sync()
