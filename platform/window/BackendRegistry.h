#pragma once
// The window backends built into this program, in the order they are tried.
#include <cstddef>

#include "Backend.h"

namespace plat::window {

// The rows, and how many there are; the build decides which backends exist.
const BackendEntry* backendRegistry(std::size_t* count);

}  // namespace plat::window
