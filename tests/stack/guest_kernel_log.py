"""The kernel's messages from now on (/dev/kmsg), read as they come: how the guest learns that the
kernel gave up setting a controller up, instead of waiting out a deadline."""
import os
import re

from gi.repository import GLib

# bt_dev_err of an HCI command that timed out in the setup, e.g. "hci0: Opcode 0x0c03 failed: -110".
CONTROLLER_FAILED = re.compile(r"hci\d+: .*failed: -110")


class KernelLog:
    def __init__(self):
        self.fd = os.open("/dev/kmsg", os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        os.lseek(self.fd, 0, os.SEEK_END)
        self.messages = []
        self._source = GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, self.fd, GLib.IOCondition.IN, self._readable)

    def _readable(self, _fd, _condition):
        while True:
            try:
                record = os.read(self.fd, 8192)
            except (BlockingIOError, BrokenPipeError):
                return True
            # "level,seq,time,flags;message"
            self.messages.append(record.decode("utf-8", "replace").split(";", 1)[-1].strip())

    def controller_failed(self):
        return any(CONTROLLER_FAILED.search(message) for message in self.messages)

    def close(self):
        GLib.source_remove(self._source)
        os.close(self.fd)
