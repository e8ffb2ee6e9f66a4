"""dbus-monitor on the guest's system bus, read as it comes: which answers bluetoothd gave to the
programs' calls. A marker call (NameHasOwner of a name of ours) shows when everything sent before it
has been read."""
import subprocess

from gi.repository import Gio, GLib

from guest_programs import LineReader, running
from guest_waits import wait


class BusMonitor:
    def __init__(self, bluez):
        self.bus = bluez.bus
        self.markers = 0
        self.process = subprocess.Popen(["stdbuf", "-oL", "dbus-monitor", "--system"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        self.out = LineReader(self.process.stdout.fileno())
        running.append((self.process, self.out, [self.process.stdout]))
        # Once a monitor, it has lost its own name.
        wait(lambda: any("member=NameLost" in line for line in self.out.lines), "dbus-monitor started")

    def sync(self):
        """Returns once the monitor has shown every message sent before this call."""
        self.markers += 1
        marker = f"radiolet.stack.marker{self.markers}"
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                           GLib.Variant("(s)", (marker,)), None, Gio.DBusCallFlags.NONE, 10000, None)
        wait(lambda: any(marker in line for line in self.out.lines), "dbus-monitor showing the marker")
        return len(self.out.lines)

    def errors(self, name, since):
        """The error replies named name shown after line since."""
        return [line for line in self.out.lines[since:] if line.startswith("error ") and f"error_name={name}" in line]

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()
        self.process.stdout.close()
