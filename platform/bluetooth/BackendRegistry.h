#pragma once
// The Bluetooth backends built into this program, in the order they are tried.
#include "Backend.h"

namespace plat::bluetooth {

// The rows, most real first (bluez when built, then sim); cmake/BackendRegistry.cmake generates them.
BackendRows backendRegistry();

}  // namespace plat::bluetooth
