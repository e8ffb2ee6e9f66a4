"""The window where the real stack once showed it wrong: Enable from a soft block ends powered and
discoverable, Enable answered late by bluetoothd still ends so, Disable stays off when bluetoothd
starts again."""
from cases_tool_faults import BUSY, SLOW_ANSWER_S, blocked, still_off_after
from guest_bus_monitor import BusMonitor
from guest_programs import Window
from guest_run import bluetoothctl
from guest_waits import check, hold, wait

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


def case_window_enable_with_a_slow_answer(stack):
    # Opened on a powered radio and then switched off from outside, the window shows off from its
    # backend's own report: a window that shows off before its backend has read BlueZ (a slow guest)
    # would otherwise have the press meet a bluetoothd stopped before it was ever read.
    window = Window(stack.settings)
    window.wait_shows(True, "opening on a powered radio")
    bluetoothctl("power", "off")
    wait(stack.bluez.unpowered, "bluetoothctl power off")
    window.wait_shows(False, "the radio switched off from outside")
    stack.daemons.pause_bluetoothd()
    try:
        window.press()
        hold(SLOW_ANSWER_S)
    finally:
        stack.daemons.resume_bluetoothd()
    wait(stack.bluez.discoverable, "Enable with a slow answer ending powered and discoverable")
    window.wait_shows(True, "Enable with a slow answer")
    check(window.close() == 2, "the window did not close with 2")
