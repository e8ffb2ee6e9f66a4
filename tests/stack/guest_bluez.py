"""What bluetoothd shows on the guest's system bus, kept up to date from its signals: the service's
owner and every org.bluez.Adapter1 with its properties."""
from gi.repository import Gio, GLib

from guest_waits import settle

ADAPTER = "org.bluez.Adapter1"


class Bluez:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SYSTEM, None)
        self.owner = None
        self.adapters = {}  # path -> {property: value}
        self.bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                  "/org/freedesktop/DBus", "org.bluez", Gio.DBusSignalFlags.NONE,
                                  self._owner_changed)
        self.bus.signal_subscribe("org.bluez", "org.freedesktop.DBus.Properties", "PropertiesChanged", None,
                                  ADAPTER, Gio.DBusSignalFlags.MATCH_ARG0_NAMESPACE, self._changed)
        self.bus.signal_subscribe("org.bluez", "org.freedesktop.DBus.ObjectManager", None, "/", None,
                                  Gio.DBusSignalFlags.NONE, self._objects)
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                   "NameHasOwner", GLib.Variant("(s)", ("org.bluez",)), None,
                                   Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0]:
            self.owner = "org.bluez"
            self.reload()

    def reload(self):
        reply = self.bus.call_sync("org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
                                   None, None, Gio.DBusCallFlags.NO_AUTO_START, 10000, None)
        self.adapters = {path: dict(ifaces[ADAPTER]) for path, ifaces in reply.unpack()[0].items()
                         if ADAPTER in ifaces}

    def _owner_changed(self, _bus, _sender, _path, _iface, _member, params):
        _name, _old, new = params.unpack()
        self.owner = new or None
        self.adapters = {}
        if new:
            self.reload()

    def _changed(self, _bus, _sender, path, _iface, _member, params):
        _iface_name, changed, _invalidated = params.unpack()
        if path in self.adapters:
            self.adapters[path].update(changed)

    def _objects(self, _bus, _sender, _path, _iface, member, params):
        if member == "InterfacesAdded":
            path, ifaces = params.unpack()
            if ADAPTER in ifaces:
                self.adapters[path] = dict(ifaces[ADAPTER])
        elif member == "InterfacesRemoved":
            path, ifaces = params.unpack()
            if ADAPTER in ifaces:
                self.adapters.pop(path, None)

    # What the cases ask.
    def adapter(self):
        """The properties of the one adapter, or None while there is none."""
        return next(iter(self.adapters.values()), None)

    def prop(self, name):
        adapter = self.adapter()
        return None if adapter is None else adapter.get(name)

    def powered(self):
        return self.prop("Powered") is True

    def unpowered(self):
        return self.prop("Powered") is False

    def discoverable(self):
        return self.powered() and self.prop("Discoverable") is True

    def fresh(self, name):
        """The property read now from bluetoothd, after the signals already come in."""
        settle()
        path = next(iter(self.adapters))
        reply = self.bus.call_sync("org.bluez", path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", (ADAPTER, name)), None, Gio.DBusCallFlags.NO_AUTO_START,
                                   10000, None)
        return reply.unpack()[0]
