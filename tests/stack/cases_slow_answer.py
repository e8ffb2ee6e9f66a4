"""A power write answered late (bluetoothd stopped for SLOW_ANSWER_S), for radiolet-radio. Not in a
ctest group: on a loaded machine the case often cannot stop bluetoothd before it answers (the
window's case, which can, is in cases_window_faults.py); run it with run_vm.py GROUP slow_answer."""
import subprocess

from cases_tool_faults import SLOW_ANSWER_S, on_and_discoverable
from guest_bus_monitor import BusMonitor
from guest_programs import TOOL_S, environment, running
from guest_run import bluetoothctl
from guest_waits import CaseFailed, check, hold, now, wait

def set_calls(monitor, since):
    """The Properties.Set calls sent to bluetoothd after line since of the monitor."""
    return [line for line in monitor.out.lines[since:]
            if line.startswith("method call ") and "interface=org.freedesktop.DBus.Properties; member=Set" in line]


def case_on_with_a_slow_answer(stack):
    # bluetoothd stopped the moment radiolet-radio's power write reaches it, and let go on SLOW_ANSWER_S
    # later: the write is answered late, as for a controller that loads its firmware first. When the
    # power-on was already answered before the stop (a fast kernel), the round is tried again.
    monitor = BusMonitor(stack.bluez)
    try:
        for _ in range(3):
            bluetoothctl("power", "off")
            wait(stack.bluez.unpowered, "bluetoothctl power off")
            since = monitor.sync()
            started = now()
            switch = subprocess.Popen([stack.settings["radio_tool"], "on"], env=environment(), stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, text=True)
            running.append((switch, None, [switch.stdout, switch.stderr]))
            try:
                wait(lambda: set_calls(monitor, since), "radiolet-radio's power write")
                stack.daemons.pause_bluetoothd()
                monitor.sync()
                answered_before = stack.bluez.powered()
                if not answered_before:
                    hold(SLOW_ANSWER_S)
            finally:
                stack.daemons.resume_bluetoothd()
            _out, err = switch.communicate(timeout=TOOL_S)
            took = now() - started
            print(f"radiolet-guest:   radiolet-radio on (slow) -> {switch.returncode} {err.strip()!r} in {took:.1f} s",
                  flush=True)
            if answered_before:
                continue
            check(switch.returncode == 0 and err == "", f"radiolet-radio on with a slow answer said {err!r}")
            on_and_discoverable(stack, "on with a slow answer")
            return
        raise CaseFailed("bluetoothd answered the power write before it could be stopped, three times")
    finally:
        monitor.close()
