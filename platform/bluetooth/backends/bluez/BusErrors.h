#pragma once
// How a failed D-Bus call to BlueZ reads as a platform error code.
#include <glib.h>

namespace plat::bluetooth::bluez {

// The platform error code for a failed call (never ERROR_SUCCESS); see the table in BusErrors.cpp.
int platformErrorFor(const GError* error);

}  // namespace plat::bluetooth::bluez
