"""The window (radiolet-driven on the headless backend) on the real stack: it follows every switch made
from outside, and its button switches the radio."""
import guest_rfkill
from guest_programs import Window
from guest_run import bluetoothctl
from guest_waits import check, wait


def opened(stack):
    window = Window(stack.settings)
    window.wait_shows(True, "opening on a powered radio")
    return window


def closed(window):
    code = window.close()
    check(code == 2, f"the window closed with exit code {code}, not 2")


def case_follows_outside_changes(stack):
    window = opened(stack)
    # (what switches, what it waits for, whether the window then shows enabled)
    steps = [(lambda: bluetoothctl("power", "off"), stack.bluez.unpowered, False),
             (lambda: bluetoothctl("power", "on"), stack.bluez.powered, True),
             (guest_rfkill.block, stack.bluez.unpowered, False),
             (guest_rfkill.unblock, stack.bluez.powered, True),
             (lambda: bluetoothctl("power", "off"), stack.bluez.unpowered, False),
             (guest_rfkill.block, stack.rfkill.soft_blocked, False),
             (guest_rfkill.unblock, stack.bluez.powered, True)]
    for number, (switch, done, on) in enumerate(steps):
        switch()
        wait(done, f"outside switch {number}")
        window.wait_shows(on, f"outside switch {number}")
    closed(window)


def case_disable_then_enable(stack):
    window = opened(stack)
    for _ in range(2):
        window.press()
        wait(stack.bluez.unpowered, "Disable")
        window.wait_shows(False, "Disable")
        window.press()
        wait(stack.bluez.discoverable, "Enable: powered and discoverable")
        window.wait_shows(True, "Enable")
    closed(window)
