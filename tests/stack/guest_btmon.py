"""btmon's view of the management interface, read as it comes: what bluetoothd asked of the kernel
and what the kernel answered. The cases learn from it when bluetoothd's own power-on at its start
(AutoEnable) has been answered, a moment D-Bus does not show without PowerState."""
import subprocess

from guest_programs import LineReader, running
from guest_waits import wait


class Btmon:
    def __init__(self):
        # btmon's output is a pipe here: line-buffered, or it would come in blocks.
        self.process = subprocess.Popen(["stdbuf", "-oL", "btmon"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.out = LineReader(self.process.stdout.fileno())
        running.append((self.process, self.out, [self.process.stdout]))
        wait(lambda: any("Bluetooth subsystem version" in line for line in self.out.lines),
             "btmon started")

    def mark(self):
        return len(self.out.lines)

    def _power_reply(self, since):
        """The status of the first reply to a Set Powered command after line since, or None."""
        lines = self.out.lines[since:]
        asked = False
        for i, line in enumerate(lines):
            if "MGMT Command: Set Powered (0x0005)" in line:
                asked = True
            elif asked and "MGMT Event: Command" in line:
                for follow in lines[i + 1:i + 4]:
                    if follow.strip().startswith("Status:"):
                        return follow.strip()[len("Status:"):].strip()
        return None

    def wait_power_reply(self, since, what):
        """Waits for the kernel's answer to a Set Powered sent after line since; returns its status
        (for example "Success (0x00)" or "RFKilled (0x12)")."""
        wait(lambda: self._power_reply(since) is not None, f"{what}: the kernel's answer to a Set Powered")
        return self._power_reply(since)

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()
        self.process.stdout.close()
