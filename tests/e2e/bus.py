"""D-Bus from the test's side: a private bus, waiting for a name to be owned, calls."""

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
