"""The two radios the program runs on in these tests: the simulated one, switched from outside
with radiolet-radio, and BlueZ's mock on a private system bus, switched through its Powered
property."""

import json
import os
import signal
import subprocess
import sys

import gi

gi.require_version("Gio", "2.0")
gi.require_version("GLib", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import bus  # noqa: E402
from processes import DEADLINE, Started, TestFailure, check, start_bus  # noqa: E402
from waiting import Waiter  # noqa: E402


def _expect_power(radio, on, what):
    check(radio.is_on() == on, f"{what}: the radio is {'on' if radio.is_on() else 'off'}")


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

    def expect(self, on, what):
        """The radio on or off, as a press or a switch left it."""
        _expect_power(self, on, what)

    def stop(self):
        pass


class BluezMock:
    name = "bluez"
    ADAPTER = "/org/bluez/hci0"

    # The program reads rfkill here: nothing is there unless the mock serves a fake device.
    RFKILL = "rfkill"

    def _mock_args(self):
        return ["-t", "bluez5"]

    def __init__(self, tmp, base_env, tool):
        self._started = []
        self.connection = None
        self.tool = tool
        self.rfkill = os.path.join(tmp, self.RFKILL)
        try:
            daemon, address = start_bus(base_env, tmp, "system bus")
            self._started.append(daemon)
            self.env = dict(base_env, RADIOLET_RADIO="bluez", DBUS_SYSTEM_BUS_ADDRESS=address,
                            RADIOLET_RFKILL_DEVICE=self.rfkill)
            self.connection = bus.connect(address)
            mock = Started("dbusmock", ["/usr/bin/python3", "-m", "dbusmock", "--system", *self._mock_args()],
                           self.env, stdout=subprocess.DEVNULL, stderr=sys.stderr)
            self._started.append(mock)
            self._mock = mock
            bus.wait_for_name(self.connection, "org.bluez", "the BlueZ mock on the system bus")
            self._before_adapter()
            bus.call(self.connection, "org.bluez", "/org/bluez", "org.bluez.Mock", "AddAdapter",
                     GLib.Variant("(ss)", ("hci0", "radiolet-test")), reply="(s)")
            self._after_adapter()
        except BaseException:
            self.stop()
            raise

    def _before_adapter(self):
        pass

    def _after_adapter(self):
        pass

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

    def expect(self, on, what):
        """The adapter on or off, as a press or a switch left it."""
        _expect_power(self, on, what)
        if on:
            # Enable asks for mode 2: powered and discoverable. The texts follow the power, and the
            # Discoverable write comes after it: waited for, and the adapter still on once it has come.
            check(self.becomes_discoverable(), f"{what}: the adapter is on but not discoverable")
            check(self.is_on(), f"{what}: the adapter went off while it was made discoverable")

    def discoverable(self):
        return bool(self._property("Discoverable"))

    def becomes_discoverable(self, timeout=DEADLINE):
        """Whether the adapter is, or within timeout becomes, discoverable. The window shows the
        radio on once it is powered; the Discoverable write of Enable follows that, so right after
        the texts change it may still be on its way."""
        waiter = Waiter()
        # Subscribed before the first read: a change between the two still wakes the wait.
        subscription = self.connection.signal_subscribe(
            "org.bluez", "org.freedesktop.DBus.Properties", "PropertiesChanged", self.ADAPTER, "org.bluez.Adapter1",
            Gio.DBusSignalFlags.NONE, waiter.poke)
        try:
            waiter.until(self.discoverable, "the adapter discoverable", timeout)
            return True
        except TestFailure:
            return False
        finally:
            self.connection.signal_unsubscribe(subscription)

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


class BluetoothdMock(BluezMock):
    """BlueZ as bluetoothd 5.66 answers (tests/bluetooth/bluez/bluez5_rfkill.py) with a fake rfkill
    device for hci0, blocked at the start as the subclass says."""
    TEMPLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bluetooth", "bluez",
                            "bluez5_rfkill.py")
    AUTO_ENABLE = True
    BLOCKS = (False, False)  # (soft, hard) at the start

    def _mock_args(self):
        parameters = {"rfkill": self.rfkill, "auto_enable": self.AUTO_ENABLE}
        return ["-t", self.TEMPLATE, "-p", json.dumps(parameters)]

    def _before_adapter(self):
        bus.call(self.connection, "org.bluez", "/org/bluez", "org.radiolet.MockRfkill", "AddDevice",
                 GLib.Variant("(uys)", (0, 2, "hci0")))

    def _after_adapter(self):
        if any(self.BLOCKS):
            self.block(*self.BLOCKS)

    def block(self, soft, hard):
        """A block or unblock from outside the program: a key, a switch, another program."""
        bus.call(self.connection, "org.bluez", "/org/bluez", "org.radiolet.MockRfkill", "SetBlocks",
                 GLib.Variant("(ubb)", (0, soft, hard)))

    def tool_run(self, *args):
        """radiolet-radio run to its end: (exit code, standard error)."""
        done = subprocess.run([self.tool, *args], env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        return done.returncode, done.stderr


class SoftBlocked(BluetoothdMock):
    BLOCKS = (True, False)


class SoftBlockedNoAutoEnable(SoftBlocked):
    AUTO_ENABLE = False


class HardBlocked(BluetoothdMock):
    BLOCKS = (False, True)


RADIOS = {"sim": SimRadio, "bluez": BluezMock, "bluez-rfkill": BluetoothdMock, "bluez-soft-blocked": SoftBlocked,
          "bluez-soft-blocked-no-auto-enable": SoftBlockedNoAutoEnable, "bluez-hard-blocked": HardBlocked}
