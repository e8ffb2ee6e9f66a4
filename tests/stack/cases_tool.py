"""radiolet-radio on the real stack: status, on, connectable, off and watch, with the radio switched
from outside (bluetoothctl, rfkill) as a user or a desktop would."""
import guest_rfkill
from guest_programs import Watch, tool
from guest_run import bluetoothctl
from guest_waits import check, wait


# status's second line where rfkill blocks the radio.
SOFT = "\nblocked: soft"


def status_is(stack, expected, user=None):
    code, out, err = tool(stack.settings, "status", user=user)
    check(code == 0 and out == expected + "\n", f"status said {out!r} {err!r} (exit {code}), not {expected!r}")


def case_status_follows_outside_changes(stack):
    status_is(stack, "on (connectable)")
    bluetoothctl("power", "off")
    wait(stack.bluez.unpowered, "bluetoothctl power off")
    status_is(stack, "off")
    bluetoothctl("power", "on")
    wait(stack.bluez.powered, "bluetoothctl power on")
    status_is(stack, "on (connectable)")
    bluetoothctl("discoverable", "on")
    wait(stack.bluez.discoverable, "bluetoothctl discoverable on")
    status_is(stack, "on (discoverable)")
    guest_rfkill.block()
    wait(stack.bluez.unpowered, "rfkill block bluetooth")
    status_is(stack, "off" + SOFT)


def case_on_connectable_off(stack):
    # (command, Powered, Discoverable, status after), each from the state the one before left. Off is a
    # soft block, as the desktops' switches make it.
    steps = [("on", True, True, "on (discoverable)"),
             ("connectable", True, False, "on (connectable)"),
             ("off", False, None, "off" + SOFT),
             ("connectable", True, False, "on (connectable)"),
             ("off", False, None, "off" + SOFT),
             ("on", True, True, "on (discoverable)")]
    for command, powered, discoverable, status in steps:
        code, _out, err = tool(stack.settings, command)
        check(code == 0 and err == "", f"radiolet-radio {command} failed: {err!r} (exit {code})")
        check(stack.bluez.fresh("Powered") is powered, f"after {command}: Powered is not {powered}")
        if discoverable is not None:
            check(stack.bluez.fresh("Discoverable") is discoverable,
                  f"after {command}: Discoverable is not {discoverable}")
        status_is(stack, status)


def case_watch_prints_each_change_from_outside(stack):
    watch = Watch(stack.settings)
    try:
        # (what switches, what it waits for, the lines watch prints for it); watch begins with the state.
        steps = [(lambda: None, stack.bluez.powered, ["up"]),
                 (lambda: bluetoothctl("power", "off"), stack.bluez.unpowered, ["down"]),
                 (lambda: bluetoothctl("power", "on"), stack.bluez.powered, ["up"]),
                 (guest_rfkill.block, stack.bluez.unpowered, ["down"]),
                 # bluetoothd powers the adapter itself on an unblock.
                 (guest_rfkill.unblock, stack.bluez.powered, ["up"]),
                 (lambda: bluetoothctl("discoverable", "on"), stack.bluez.discoverable, []),
                 (lambda: tool(stack.settings, "off"), stack.bluez.unpowered, ["down"]),
                 (lambda: tool(stack.settings, "on"), stack.bluez.discoverable, ["up"])]
        lines = []
        for number, (switch, done, more) in enumerate(steps):
            switch()
            wait(done, f"switch {number}")
            lines += more
            watch.wait_lines(lines, f"switch {number}")
    finally:
        watch.close()


def case_soft_block_read_but_not_written_is_not_a_hardware_switch(stack):
    # A user who may read /dev/rfkill (0664) but not write it, as any user but the seat's.
    guest_rfkill.block()
    wait(stack.bluez.unpowered, "rfkill block bluetooth")
    for command in ("on", "connectable"):
        code, _out, err = tool(stack.settings, command, user="nobody")
        check(code != 0, f"radiolet-radio {command} as another user succeeded on a soft block")
        check("not allowed to unblock" in err and "hardware switch" not in err,
              f"radiolet-radio {command} as another user said {err!r}")
    status_is(stack, "off" + SOFT, user="nobody")
    check(stack.rfkill.soft_blocked(), "the block was lifted by a user not allowed to")
