"""radiolet-radio where the real stack once showed it wrong, on the configuration users have (plain
bluetoothd, no PowerState) and on -E: on from a soft block ends powered and discoverable, off stays
off when bluetoothd starts again and when the controller comes back, and a Blocked answer is not
called a hardware switch when rfkill could not be read. (A late answer: cases_slow_answer.py.)"""
import os

import guest_rfkill
from guest_btmon import Btmon
from guest_bus_monitor import BusMonitor
from guest_programs import tool
from guest_run import bluetoothctl
from guest_waits import check, wait

BUSY = "org.bluez.Error.Busy"
# Longer than the 2 s a switch once had, well inside radiolet-radio's 10 s.
SLOW_ANSWER_S = 4


def blocked(stack):
    guest_rfkill.block()
    wait(stack.bluez.unpowered, "rfkill block bluetooth")
    wait(stack.rfkill.soft_blocked, "the soft block on /dev/rfkill")


def on_and_discoverable(stack, what):
    check(stack.bluez.fresh("Powered") is True, f"{what}: the radio is not powered")
    check(stack.bluez.fresh("Discoverable") is True, f"{what}: the radio is powered but not discoverable")


def case_on_from_a_soft_block(stack):
    monitor = BusMonitor(stack.bluez)
    try:
        for round_ in range(5):
            blocked(stack)
            since = monitor.sync()
            code, _out, err = tool(stack.settings, "on")
            check(code == 0 and err == "", f"round {round_}: radiolet-radio on said {err!r} (exit {code})")
            on_and_discoverable(stack, f"round {round_}")
            monitor.sync()
            # bluetoothd powers the adapter itself on the unblock: a Powered write of ours made before its
            # own change ended is answered Busy.
            busy = monitor.errors(BUSY, since)
            check(not busy, f"round {round_}: a Powered write was sent while bluetoothd was powering up: {busy}")
    finally:
        monitor.close()


def still_off_after(stack, restart, what):
    """Runs restart (bluetoothd or the controller started again) and checks that bluetoothd's own
    power-on at the adapter's start (AutoEnable) was refused, and the radio reads off."""
    btmon = Btmon()
    try:
        since = btmon.mark()
        restart()
        answer = btmon.wait_power_reply(since, what)
    finally:
        btmon.close()
    check(not answer.startswith("Success"), f"{what}: bluetoothd powered the radio again (its Set Powered: {answer})")
    check(stack.bluez.fresh("Powered") is False, f"{what}: the radio is powered")
    code, out, _err = tool(stack.settings, "status")
    check(code == 0 and out == "off\nblocked: soft\n", f"{what}: status said {out!r}")


def case_off_stays_off(stack):
    code, _out, err = tool(stack.settings, "off")
    check(code == 0 and err == "", f"radiolet-radio off said {err!r}")
    still_off_after(stack, stack.restart_bluetoothd, "off, then bluetoothd started again")

    def replugged():
        stack.daemons.end_controller()
        wait(lambda: stack.bluez.adapter() is None, "the adapter gone with its controller")
        stack.daemons.start_controller(stack.bluez)

    still_off_after(stack, replugged, "off, then the controller removed and added")


def case_blocked_without_rfkill_read_is_not_a_hardware_switch(stack):
    blocked(stack)
    # A user who cannot read /dev/rfkill at all (no seat): only bluetoothd's Blocked says why.
    os.chmod("/dev/rfkill", 0o600)
    try:
        for command in ("on", "connectable"):
            code, _out, err = tool(stack.settings, command, user="nobody")
            check(code != 0, f"radiolet-radio {command} as a user without rfkill succeeded on a soft block")
            check("blocked (rfkill)" in err and "hardware switch" not in err,
                  f"radiolet-radio {command} as a user without rfkill said {err!r}")
    finally:
        os.chmod("/dev/rfkill", 0o664)
