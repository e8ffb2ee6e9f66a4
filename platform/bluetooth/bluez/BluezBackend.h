#pragma once
// The bluez backend's entry points for the stack's registry. Nothing of GLib or D-Bus shows here.
#include <memory>

#include "../Backend.h"

namespace plat::bluetooth {

// The backend on the system bus ($DBUS_SYSTEM_BUS_ADDRESS honoured), or null when the bus cannot be
// reached or org.bluez does not answer with its adapters within two seconds. For the automatic choice.
std::unique_ptr<Backend> createBluezBackend();

// The backend even when org.bluez is not running yet (the radio reads off until it appears); null only
// when the system bus cannot be reached. For RADIOLET_RADIO=bluez, where BlueZ was asked for by name.
std::unique_ptr<Backend> createNamedBluezBackend();

}  // namespace plat::bluetooth
