#!/usr/bin/python3
"""BlueZ that starts after the window: with RADIOLET_RADIO unset, on a system bus where
org.bluez is installed (the bus could start it) but not running, Radiolet takes BlueZ, not
the simulated radio, shows the radio off, and follows BlueZ from the moment it starts; it
never has the bus start BlueZ for it, as the bus's own log shows."""

import os
import pwd
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gi  # noqa: E402

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

import bus  # noqa: E402
from desktop import Desktop  # noqa: E402
from processes import Started, TestFailure, check, read_line  # noqa: E402
from script import run_test  # noqa: E402

ON = ("Bluetooth is enabled.", "Disable")
OFF = ("Bluetooth is disabled.", "Enable")
ADAPTER = "/org/bluez/hci0"


class InstalledBluezBus:
    """A system bus of the test's own on which org.bluez is activatable: a service file names
    it. What that file would start fails at once, so a request to start BlueZ starts nothing
    and only shows in the daemon's log, which names who asked."""

    def __init__(self, tmp, env):
        self.dir = os.path.join(tmp, "system-bus")
        services = os.path.join(self.dir, "services")
        os.makedirs(services)
        with open(os.path.join(services, "org.bluez.service"), "w") as service:
            user = pwd.getpwuid(os.geteuid()).pw_name
            service.write(f"[D-BUS Service]\nName=org.bluez\nExec=/bin/false\nUser={user}\n")
        config = os.path.join(self.dir, "bus.conf")
        with open(config, "w") as out:
            out.write(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={self.dir}</listen>
  <auth>EXTERNAL</auth>
  <servicedir>{services}</servicedir>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
""")
        self.log = os.path.join(self.dir, "daemon.log")
        with open(self.log, "w") as log:
            self.daemon = Started("system bus", ["dbus-daemon", f"--config-file={config}", "--nofork", "--nosyslog",
                                                 "--print-address=1"],
                                  env, stdout=subprocess.PIPE, stderr=log)
        try:
            self.address = read_line(self.daemon.proc.stdout.fileno(), "the system bus")
        except TestFailure:
            self.daemon.stop()
            raise

    def activation_requests(self):
        with open(self.log) as log:
            return [line.strip() for line in log if "Activating service name='org.bluez'" in line]

    def stop(self):
        self.daemon.stop()


class Connection:
    """The test's own connection to the system bus, closed with the desktop."""

    def __init__(self, address):
        self.bus = bus.connect(address)

    def stop(self):
        self.bus.close_sync(None)


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    args = parser.parse_args()

    with Desktop() as desktop:
        system = desktop.keep(InstalledBluezBus(desktop.tmp, desktop.env))
        connection = desktop.keep(Connection(system.address)).bus
        sim = os.path.join(desktop.tmp, "sim")
        os.mkdir(sim, 0o700)
        # RADIOLET_RADIO unset, as users run it; a simulated radio, if one were taken, is the test's own.
        env = dict(desktop.env, DBUS_SYSTEM_BUS_ADDRESS=system.address, RADIOLET_SIM_DIR=sim)
        env.pop("RADIOLET_RADIO", None)

        program = desktop.launch([args.program], env)
        dialog = desktop.watch.wait_for_dialog(program.pid, program.pidfd)
        window = desktop.x.toplevel_of(program.pid)
        # BlueZ not running reads as off; the simulated radio would have started on.
        check(dialog.texts() == OFF, f"BlueZ installed but not running: showing {dialog.texts()}, expected {OFF}")

        def follow(action, expected, what):
            mark, before = desktop.watch.mark(), dialog.texts()
            check(before != expected, f"{what}: already showing {expected}")
            action()
            desktop.watch.wait_for_texts(dialog, before, expected, mark, program.pidfd)

        def bluez_starts():
            # As bluetoothd comes up when an adapter appears: the service, then its powered adapter.
            desktop.keep(Started("dbusmock", ["/usr/bin/python3", "-m", "dbusmock", "--system", "-t", "bluez5"],
                                 env, stdout=subprocess.DEVNULL, stderr=sys.stderr))
            bus.wait_for_name(connection, "org.bluez", "the BlueZ stand-in on the system bus")
            bus.call(connection, "org.bluez", "/org/bluez", "org.bluez.Mock", "AddAdapter",
                     GLib.Variant("(ss)", ("hci0", "radiolet-test")), reply="(s)")

        def powered(value=None):
            props = "org.freedesktop.DBus.Properties"
            if value is None:
                reply = bus.call(connection, "org.bluez", ADAPTER, props, "Get",
                                 GLib.Variant("(ss)", ("org.bluez.Adapter1", "Powered")), reply="(v)")
                return bool(reply.unpack()[0])
            bus.call(connection, "org.bluez", ADAPTER, props, "Set",
                     GLib.Variant("(ssv)", ("org.bluez.Adapter1", "Powered", GLib.Variant("b", value))))

        follow(bluez_starts, ON, "BlueZ started after the window")
        follow(lambda: powered(False), OFF, "BlueZ switched off from outside")

        def click():
            x, y = dialog.button_centre()
            desktop.input("mousemove", str(x), str(y), "click", "1")

        follow(click, ON, "a click on Enable")
        check(powered(), "after a click on Enable the adapter is not powered")

        desktop.input("windowfocus", str(window.id), "key", "Escape")
        code, stderr = program.wait_exit()
        check(code == 2, f"after Esc: exit code {code}; stderr: {stderr.strip()!r}")
        # Nothing to say: in particular no line about falling back to the simulated radio.
        check(stderr == "", f"the program complained: {stderr.strip()!r}")
        requests = system.activation_requests()
        check(not requests, f"something had the bus start BlueZ: {requests}")
    print("bluez installed, started after the window: passed")


if __name__ == "__main__":
    run_test(main)
