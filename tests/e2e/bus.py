"""D-Bus from the test's side: a private bus, waiting for a name to be owned, calls."""

import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from processes import DEADLINE  # noqa: E402
from waiting import Waiter  # noqa: E402


def connect(address):
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
             Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def wait_for_name(connection, name, what, timeout=DEADLINE):
    """Blocks until name has an owner on the bus."""
    waiter = Waiter()
    owned = []

    def appeared(*_):
        owned.append(True)
        waiter.poke()

    watch = Gio.bus_watch_name_on_connection(connection, name, Gio.BusNameWatcherFlags.NONE, appeared, None)
    try:
        waiter.until(lambda: bool(owned), what, timeout)
    finally:
        Gio.bus_unwatch_name(watch)


def call(connection, name, path, interface, method, args=None, reply="()"):
    """The method's reply (a GLib.Variant of type reply); a D-Bus error raises."""
    return connection.call_sync(name, path, interface, method, args, GLib.VariantType(reply),
                                Gio.DBusCallFlags.NONE, int(DEADLINE * 1000), None)


class CallWatch:
    """The method calls on a bus that match rule (a D-Bus match rule), seen as the bus routes
    them, through a monitoring connection of the test's own: whether a call went out does not
    depend on its receiver answering it. Each call seen pokes waiter."""

    def __init__(self, address, rule, waiter):
        self.calls = []
        self._lock = threading.Lock()
        self._waiter = waiter
        self._connection = connect(address)
        # Added first, so that no call is missed; it lets everything but the watched calls through.
        self._connection.add_filter(self._on_message)
        call(self._connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
             "BecomeMonitor", GLib.Variant("(asu)", ([rule], 0)))

    def _on_message(self, connection, message, incoming):
        # Runs on GDBus's own thread; the waiter is woken on the main loop's.
        if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
            with self._lock:
                self.calls.append((message.get_interface(), message.get_member(), message.get_body()))
            GLib.idle_add(self._waiter.poke)
            return None  # a copy for our eyes: not for this connection to answer
        return message

    def seen(self):
        with self._lock:
            return list(self.calls)

    def close(self):
        self._connection.close_sync(None)
