"""The guest's daemons, each started and ended by the cases: the system bus, bluetoothd (plain as
Debian runs it, or with -E, which shows PowerState) and btvirt, the virtual controller."""
import os
import signal
import subprocess

from guest_kernel_log import KernelLog
from guest_waits import CaseFailed, wait

# btvirt's controller sometimes never comes up under emulation (the kernel's first command times
# out after 2 s), more often on a loaded machine: ended and started again, it comes. A failed try
# costs about 3 s.
CONTROLLER_TRIES = 8
CONTROLLER_S = 30


class Daemons:
    def __init__(self, run, experimental):
        self.run = run
        self.experimental = experimental
        self.bluetoothd = None
        self.btvirt = None
        self.starts = 0

    def log(self, name):
        return open(os.path.join(self.run, name + ".log"), "ab")

    def start_bus(self):
        os.makedirs("/run/dbus", exist_ok=True)
        subprocess.run(["dbus-daemon", "--system", "--fork"], check=True)

    def start_bluetoothd(self):
        self.starts += 1
        args = ["/usr/sbin/bluetoothd", "-n"] + (["-E"] if self.experimental else [])
        self.bluetoothd = subprocess.Popen(args, stdout=self.log("bluetoothd"), stderr=subprocess.STDOUT)

    def end_bluetoothd(self, how=signal.SIGTERM):
        if self.bluetoothd is not None:
            self.bluetoothd.send_signal(how)
            self.bluetoothd.wait()
            self.bluetoothd = None

    def pause_bluetoothd(self):
        self.bluetoothd.send_signal(signal.SIGSTOP)

    def resume_bluetoothd(self):
        self.bluetoothd.send_signal(signal.SIGCONT)

    def start_controller(self, bluez):
        """Starts btvirt and waits for bluetoothd's adapter, trying again while the kernel fails to
        set the controller up."""
        for attempt in range(1, CONTROLLER_TRIES + 1):
            kernel = KernelLog()
            self.btvirt = subprocess.Popen(["btvirt", "-l1"], stdout=self.log("btvirt"), stderr=subprocess.STDOUT)
            try:
                wait(lambda: bluez.adapter() is not None or kernel.controller_failed(), "bluetoothd's adapter",
                     CONTROLLER_S)
            except CaseFailed:
                pass
            finally:
                kernel.close()
            if bluez.adapter() is not None:
                return attempt
            print(f"radiolet-guest: no adapter from btvirt (try {attempt}: {kernel.messages[-3:]}), "
                  "starting it again", flush=True)
            self.end_controller()
        raise CaseFailed(f"no adapter after {CONTROLLER_TRIES} starts of btvirt")

    def end_controller(self):
        if self.btvirt is not None:
            self.btvirt.terminate()
            self.btvirt.wait()
            self.btvirt = None
