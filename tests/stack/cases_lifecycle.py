"""The real stack coming and going under the window and radiolet-radio: the controller removed and
added (btvirt ended and started again), bluetoothd killed and started again."""
import signal

from guest_programs import Watch, Window, tool
from guest_waits import check, wait


def case_controller_removed_and_added(stack):
    window = Window(stack.settings)
    watch = Watch(stack.settings)
    try:
        window.wait_shows(True, "opening")
        for round_ in range(2):
            stack.daemons.end_controller()
            wait(lambda: stack.bluez.adapter() is None, "the adapter gone with its controller")
            window.wait_shows(False, f"controller removed ({round_})")
            watch.wait_lines(["up"] + ["down", "up"] * round_ + ["down"], "controller removed")
            code, _out, err = tool(stack.settings, "status")
            check(code != 0 and "no Bluetooth adapter" in err, f"status without a controller said {err!r}")
            stack.daemons.start_controller(stack.bluez)
            # bluetoothd powers a new adapter itself (AutoEnable).
            wait(stack.bluez.powered, "the new adapter powered")
            window.wait_shows(True, f"controller added ({round_})")
            watch.wait_lines(["up"] + ["down", "up"] * (round_ + 1), "controller added")
    finally:
        watch.close()
    check(window.close() == 2, "the window did not close with 2")


def case_bluetoothd_killed_and_started_again(stack):
    window = Window(stack.settings)
    watch = Watch(stack.settings)
    try:
        window.wait_shows(True, "opening")
        for round_, how in enumerate((signal.SIGKILL, signal.SIGTERM)):
            stack.daemons.end_bluetoothd(how)
            wait(lambda: stack.bluez.owner is None, "bluetoothd gone from the bus")
            window.wait_shows(False, f"bluetoothd ended ({how.name})")
            watch.wait_lines(["up"] + ["down", "up"] * round_ + ["down"], "bluetoothd ended")
            code, _out, err = tool(stack.settings, "on")
            check(code != 0 and "not running" in err, f"on without bluetoothd said {err!r}")
            stack.daemons.start_bluetoothd()
            wait(stack.bluez.powered, "bluetoothd started again, its adapter powered")
            window.wait_shows(True, f"bluetoothd started again ({how.name})")
            watch.wait_lines(["up"] + ["down", "up"] * (round_ + 1), "bluetoothd started again")
        # The window's switch still reaches the new bluetoothd.
        window.press()
        wait(stack.bluez.unpowered, "Disable after bluetoothd's restart")
        window.wait_shows(False, "Disable after bluetoothd's restart")
    finally:
        watch.close()
    check(window.close() == 2, "the window did not close with 2")
