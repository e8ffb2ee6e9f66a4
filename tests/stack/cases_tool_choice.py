"""radiolet-radio with the radio unnamed, as an installed one runs, on a guest where Debian's bluez is
unpacked in /usr: its org.bluez.service lies in the system bus's own folder. BlueZ is installed there,
so no command may say it is not, whether bluetoothd is stopped or the system bus itself cannot be
reached (not started yet): the service file is then the only sign of BlueZ."""
import os
import subprocess

from guest_programs import TOOL_S, environment
from guest_waits import check, wait

SERVICE_FILE = "/usr/share/dbus-1/system-services/org.bluez.service"
NOT_INSTALLED = "not installed"
# Runs the rest of the line with an empty /run/dbus of its own: the system bus's socket is not there.
WITHOUT_THE_BUS = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                   'mount -t tmpfs radiolet-no-bus /run/dbus && exec "$@"', "without-the-bus"]


def unnamed(settings, command, before=()):
    """radiolet-radio COMMAND with RADIOLET_RADIO unset, on the machine's own system bus."""
    env = environment()
    env.pop("RADIOLET_RADIO", None)
    env.pop("DBUS_SYSTEM_BUS_ADDRESS", None)
    done = subprocess.run([*before, settings["radio_tool"], command], env=env, capture_output=True, text=True,
                          timeout=TOOL_S)
    print(f"radiolet-guest:   {'(no system bus) ' if before else ''}radiolet-radio {command} -> {done.returncode} "
          f"{done.stdout.strip()!r} {done.stderr.strip()!r}", flush=True)
    return done.returncode, done.stdout, done.stderr


def case_installed_bluez_is_bluez_while_bluetoothd_or_the_bus_is_not_running(stack):
    check(os.path.isfile(SERVICE_FILE), f"the guest's bluez has no {SERVICE_FILE}")
    stack.daemons.end_bluetoothd()
    wait(lambda: stack.bluez.owner is None, "bluetoothd gone from the bus")
    # (what runs it, what the one line says): the bus lists org.bluez among the names it could start;
    # without the bus, only the file says BlueZ is there.
    steps = [((), "radiolet-radio: cannot read the radio: the Bluetooth service (bluetoothd) is not running\n"),
             (WITHOUT_THE_BUS, "radiolet-radio: cannot reach the system bus: ")]
    for before, said in steps:
        where = "without the system bus" if before else "with bluetoothd stopped"
        code, out, err = unnamed(stack.settings, "status", before)
        check(NOT_INSTALLED not in err, f"{where}: status said {err!r} with bluez installed")
        check(code == 1 and out == "" and err.startswith(said), f"{where}: status said {out!r} {err!r} (exit {code})")
