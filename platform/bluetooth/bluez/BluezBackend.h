#pragma once
// The bluez backend's entry points for the stack's registry. Nothing of GLib or D-Bus shows here.
#include <memory>
#include <string>

#include "../Backend.h"

namespace plat::bluetooth {

// The backend on the system bus ($DBUS_SYSTEM_BUS_ADDRESS honoured) whenever BlueZ is installed there,
// running or not (org.bluez owned, or among the bus's activatable names, or its service file present on
// the machine's own bus); null when the bus cannot be reached or BlueZ is not installed. Waits at most two
// seconds for org.bluez to list its adapters. For the automatic choice.
std::unique_ptr<Backend> createBluezBackend();

// The backend even when org.bluez is not running yet (the radio reads off until it appears); null only
// when the system bus cannot be reached. For RADIOLET_RADIO=bluez, where BlueZ was asked for by name.
std::unique_ptr<Backend> createNamedBluezBackend();

// Why the latest creation in this process failed, as a line for the user ("cannot reach the system
// bus: ..."); empty when it did not fail, or found the bus without BlueZ.
std::string bluezBackendFailure();

}  // namespace plat::bluetooth
