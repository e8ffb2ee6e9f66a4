"""The kernel's rfkill devices as /dev/rfkill tells them, kept up to date from its events, and the
outside's block and unblock (util-linux rfkill, as a user or a desktop would)."""
import os
import struct
import subprocess

from gi.repository import GLib

TYPE_BLUETOOTH = 2
OP_ADD, OP_DEL, OP_CHANGE = 0, 1, 2


class Rfkill:
    def __init__(self):
        self.devices = {}  # idx -> (type, soft, hard)
        self.fd = os.open("/dev/rfkill", os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        self._read()
        GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, self.fd, GLib.IOCondition.IN, self._readable)

    def _read(self):
        while True:
            try:
                record = os.read(self.fd, 64)
            except BlockingIOError:
                return
            idx, kind, op, soft, hard = struct.unpack_from("=IBBBB", record)
            if op == OP_DEL:
                self.devices.pop(idx, None)
            elif op in (OP_ADD, OP_CHANGE):
                self.devices[idx] = (kind, soft, hard)

    def _readable(self, _fd, _condition):
        self._read()
        return True

    def bluetooth(self):
        return [state for state in self.devices.values() if state[0] == TYPE_BLUETOOTH]

    def soft_blocked(self):
        """True when there is a Bluetooth device and every one is soft-blocked."""
        devices = self.bluetooth()
        return bool(devices) and all(soft for _kind, soft, _hard in devices)

    def unblocked(self):
        devices = self.bluetooth()
        return bool(devices) and not any(soft or hard for _kind, soft, hard in devices)


def block():
    subprocess.run(["rfkill", "block", "bluetooth"], check=True)


def unblock():
    subprocess.run(["rfkill", "unblock", "bluetooth"], check=True)
