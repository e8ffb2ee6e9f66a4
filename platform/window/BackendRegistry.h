#pragma once
// The window backends built into this program, in the order they are tried.
#include "Backend.h"

namespace plat::window {

// The rows; the build decides which backends exist (cmake/BackendRegistry.cmake generates them).
BackendRows backendRegistry();

}  // namespace plat::window
