#pragma once
// The backends this build has, in the order they are tried.
#include <vector>

#include "Backend.h"

namespace plat::bluetooth {

// The rows, most real first (bluez when built, then sim); the build generates this list.
const std::vector<BackendEntry>& registeredBackends();

}  // namespace plat::bluetooth
