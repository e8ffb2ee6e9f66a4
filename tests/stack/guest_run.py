"""Inside the guest: brings the real stack up (the system bus, bluetoothd, btvirt's controller), runs
the group's cases one after the other on it, and writes the run's verdict.

  guest_run.py RUN        (RUN/job.json says the group, the configuration and the programs)

A group is one or more modules cases_NAME.py (NAME+NAME...); each case is a function
case_NAME(stack) of one; it starts from a radio that is unblocked, powered and not discoverable,
and fails by raising.
"""
import importlib
import json
import os
import subprocess
import sys
import traceback

import guest_programs
import guest_rfkill
from guest_bluez import Bluez
from guest_daemons import Daemons
from guest_rfkill import Rfkill
from guest_waits import wait


def guest_memory_mb():
    fields = dict(line.split(":", 1) for line in open("/proc/meminfo"))
    return (int(fields["MemTotal"].split()[0]) - int(fields["MemAvailable"].split()[0])) // 1024


def uptime():
    with open("/proc/uptime") as f:
        return float(f.read().split()[0])


class Stack:
    """What a case works with: the live views of bluetoothd and rfkill, the daemons, the programs'
    paths (settings) and the configuration."""

    def __init__(self, run, job):
        self.run = run
        self.settings = job["settings"]
        self.experimental = job["config"] == "experimental"
        self.daemons = Daemons(run, self.experimental)

    def bring_up(self):
        # No udev here: /dev/rfkill is root's alone, so imitate a seat's (0664; root is the seat's user).
        os.chmod("/dev/rfkill", 0o664)
        self.daemons.start_bus()
        self.bluez = Bluez()
        self.daemons.start_bluetoothd()
        wait(lambda: self.bluez.owner is not None, "bluetoothd on the bus")
        tries = self.daemons.start_controller(self.bluez)
        self.rfkill = Rfkill()
        wait(self.bluez.powered, "bluetoothd powering the adapter (AutoEnable)")
        print(f"radiolet-guest: adapter ready at {uptime():.1f} s of the guest's uptime "
              f"(btvirt started {tries} time(s))", flush=True)

    def restart_bluetoothd(self, how=None):
        """Ends bluetoothd (SIGTERM, or the signal named) and starts it again, until its adapter is
        back on the bus."""
        self.daemons.end_bluetoothd(*([how] if how else []))
        wait(lambda: self.bluez.owner is None, "bluetoothd gone from the bus")
        self.daemons.start_bluetoothd()
        wait(lambda: self.bluez.adapter() is not None, "bluetoothd's adapter after its start")

    def reset(self):
        """The radio every case starts from: unblocked, powered, not discoverable."""
        if self.daemons.bluetoothd is None:
            self.daemons.start_bluetoothd()
        if self.daemons.btvirt is None:
            self.daemons.start_controller(self.bluez)
        wait(lambda: self.bluez.adapter() is not None, "the adapter")
        if not self.rfkill.unblocked():
            guest_rfkill.unblock()
            wait(self.rfkill.unblocked, "rfkill unblocked")
        # After an unblock bluetoothd powers the adapter itself; bluetoothctl would meet it Busy.
        wait(lambda: self.bluez.prop("Powered") is not None, "the adapter's Powered")
        if not self.bluez.powered() and not self.bluez.prop("PowerState") == "off-enabling":
            bluetoothctl("power", "on")
        wait(self.bluez.powered, "the adapter powered")
        if self.bluez.prop("Discoverable"):
            bluetoothctl("discoverable", "off")
        wait(lambda: self.bluez.prop("Discoverable") is False, "the adapter not discoverable")


def bluetoothctl(*args):
    """bluetoothctl waits for bluetoothd forever: bounded."""
    done = subprocess.run(["timeout", "30", "bluetoothctl", *args], capture_output=True, text=True)
    print(f"radiolet-guest:   bluetoothctl {' '.join(args)} -> {done.returncode}", flush=True)
    return done


def main():
    run = sys.argv[1]
    with open(os.path.join(run, "job.json")) as f:
        job = json.load(f)
    os.environ.update(job["env"])
    sys.path.insert(0, job["cases"])
    modules = [importlib.import_module("cases_" + name) for name in job["group"].split("+")]
    stack = Stack(run, job)
    failed = []
    try:
        stack.bring_up()
        cases = [(name, case) for module in modules for name, case in vars(module).items() if name.startswith("case_")]
        only = job["settings"].get("only")
        for name, case in cases:
            if only and only not in name:
                continue
            print(f"radiolet-guest: {name} ...", flush=True)
            try:
                stack.reset()
                case(stack)
                print(f"radiolet-guest: {name} passed", flush=True)
            except Exception:
                print(f"radiolet-guest: {name} FAILED\n{traceback.format_exc()}", flush=True)
                failed.append(name)
            guest_programs.end_leftovers()
    except Exception:
        print(f"radiolet-guest: the stack did not come up\n{traceback.format_exc()}", flush=True)
        failed.append("bring-up")
    print(f"radiolet-guest: {guest_memory_mb()} MB of the guest's memory in use at the end", flush=True)
    with open(os.path.join(run, "result"), "w") as f:
        f.write("".join(name + "\n" for name in failed) + "done\n")


if __name__ == "__main__":
    main()
