"""The window where the real stack once showed it wrong: Enable from a soft block ends powered and
discoverable, Disable stays off when bluetoothd starts again."""
from cases_tool_faults import BUSY, blocked, still_off_after
from guest_bus_monitor import BusMonitor
from guest_programs import Window
from guest_run import bluetoothctl
from guest_waits import check, wait

def case_window_enable_from_a_soft_block(stack):
    monitor = BusMonitor(stack.bluez)
    window = Window(stack.settings)
    try:
        window.wait_shows(True, "opening")
        for round_ in range(3):
            blocked(stack)
            window.wait_shows(False, f"round {round_}: the block")
            since = monitor.sync()
            window.press()
            wait(stack.bluez.discoverable, f"round {round_}: Enable ending powered and discoverable")
            window.wait_shows(True, f"round {round_}: Enable")
            monitor.sync()
            busy = monitor.errors(BUSY, since)
            check(not busy, f"round {round_}: a Powered write was sent while bluetoothd was powering up: {busy}")
    finally:
        monitor.close()
    check(window.close() == 2, "the window did not close with 2")


def case_window_disable_stays_off(stack):
    window = Window(stack.settings)
    window.wait_shows(True, "opening")
    window.press()
    wait(stack.bluez.unpowered, "Disable")
    window.wait_shows(False, "Disable")
    still_off_after(stack, stack.restart_bluetoothd, "Disable, then bluetoothd started again")
    window.wait_shows(False, "Disable, then bluetoothd started again")
    # And Enable brings it back from there.
    window.press()
    wait(stack.bluez.discoverable, "Enable after the restart")
    window.wait_shows(True, "Enable after the restart")
    check(window.close() == 2, "the window did not close with 2")
