#!/usr/bin/env bash
# make run: opens the program on the machine's Bluetooth radio or, where BlueZ is not installed, on the
# simulated radio, saying so in one line. Installed, the program itself never takes the simulated radio
# unasked (a window reading "enabled" on a machine without Bluetooth would lie); a checkout's first
# command should still open a working window on any machine.
#   run-radiolet.sh PROGRAM [ARGUMENT...]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: run-radiolet.sh PROGRAM [ARGUMENT...]" >&2
  exit 2
fi

# The folders where the machine's own system bus finds its services' files.
service_dirs=(/usr/local/share/dbus-1/system-services /usr/share/dbus-1/system-services /lib/dbus-1/system-services)

# BlueZ is installed when the system bus has org.bluez, running or startable, or, for the machine's own
# bus, its service file is there (the bus itself may not be running). The same test as the program's.
bluez_installed() {
  if [ -z "${DBUS_SYSTEM_BUS_ADDRESS:-}" ]; then
    local dir
    for dir in "${service_dirs[@]}"; do
      if [ -f "$dir/org.bluez.service" ]; then
        return 0
      fi
    done
  fi
  # Without dbus-send there is no D-Bus installed to ask, so no BlueZ either (BlueZ depends on it).
  if ! command -v dbus-send >/dev/null; then
    return 1
  fi
  local method names
  for method in ListNames ListActivatableNames; do
    names=$(dbus-send --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.DBus \
      /org/freedesktop/DBus "org.freedesktop.DBus.$method" 2>/dev/null) || return 1
    if grep -q '"org\.bluez"' <<<"$names"; then
      return 0
    fi
  done
  return 1
}

if [ -z "${RADIOLET_RADIO:-}" ] && ! bluez_installed; then
  echo "make run: BlueZ is not installed here, so Radiolet runs on a simulated radio (RADIOLET_RADIO=sim)" >&2
  export RADIOLET_RADIO=sim
fi
exec "$@"
