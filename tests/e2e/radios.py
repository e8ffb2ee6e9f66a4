"""The two radios the program runs on in these tests: the simulated one, switched from outside
with radiolet-radio, and BlueZ's mock on a private system bus, switched through its Powered
property."""

import os
import signal
import subprocess
import sys

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

import bus  # noqa: E402
from processes import DEADLINE, Started, TestFailure, start_bus  # noqa: E402


class SimRadio:
    name = "sim"

    def __init__(self, tmp, base_env, tool):
        self.tool = tool
        self.dir = os.path.join(tmp, "sim")
        os.mkdir(self.dir, 0o700)
        self.env = dict(base_env, RADIOLET_RADIO="sim", RADIOLET_SIM_DIR=self.dir)

    def _tool(self, *args):
        done = subprocess.run([self.tool, *args], env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        if done.returncode != 0:
            raise TestFailure(f"radiolet-radio {' '.join(args)}: exit {done.returncode}: {done.stderr.strip()}")
        return done.stdout.strip()

    def switch(self, on):
        """Switches the radio from outside the program, as another program would."""
        self._tool("on" if on else "off")

    def is_on(self):
        state = self._tool("status")
        if state not in ("off", "on (connectable)", "on (discoverable)"):
            raise TestFailure(f"radiolet-radio status said {state!r}")
        return state != "off"

    def stop(self):
        pass


class BluezMock:
    name = "bluez"
    ADAPTER = "/org/bluez/hci0"

    def __init__(self, tmp, base_env, tool):
        self._started = []
        self.connection = None
        try:
            daemon, address = start_bus(base_env, tmp, "system bus")
            self._started.append(daemon)
            self.env = dict(base_env, RADIOLET_RADIO="bluez", DBUS_SYSTEM_BUS_ADDRESS=address)
            self.connection = bus.connect(address)
            mock = Started("dbusmock", ["/usr/bin/python3", "-m", "dbusmock", "--system", "-t", "bluez5"],
                           self.env, stdout=subprocess.DEVNULL, stderr=sys.stderr)
            self._started.append(mock)
            self._mock = mock
            bus.wait_for_name(self.connection, "org.bluez", "the BlueZ mock on the system bus")
            bus.call(self.connection, "org.bluez", "/org/bluez", "org.bluez.Mock", "AddAdapter",
                     GLib.Variant("(ss)", ("hci0", "radiolet-test")), reply="(s)")
        except BaseException:
            self.stop()
            raise

    def _property(self, name):
        reply = bus.call(self.connection, "org.bluez", self.ADAPTER, "org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", ("org.bluez.Adapter1", name)), reply="(v)")
        return reply.unpack()[0]

    def switch(self, on):
        """Sets Powered as bluetoothd would after another program asked it to."""
        bus.call(self.connection, "org.bluez", self.ADAPTER, "org.freedesktop.DBus.Properties", "Set",
                 GLib.Variant("(ssv)", ("org.bluez.Adapter1", "Powered", GLib.Variant("b", on))))

    def is_on(self):
        return bool(self._property("Powered"))

    def discoverable(self):
        return bool(self._property("Discoverable"))

    def freeze(self):
        """A bluetoothd that has stopped answering: it takes calls in but never replies."""
        os.kill(self._mock.pid, signal.SIGSTOP)

    def thaw(self):
        os.kill(self._mock.pid, signal.SIGCONT)

    def stop(self):
        if getattr(self, "_mock", None):
            # A stopped process would not hear the SIGTERM that ends it.
            self.thaw()
        if self.connection:
            self.connection.close_sync(None)
        for started in reversed(self._started):
            started.stop()


RADIOS = {"sim": SimRadio, "bluez": BluezMock}
