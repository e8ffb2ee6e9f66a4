#pragma once
// Which window backend this process uses: RADIOLET_WINDOW names one; unset, the rows that are not
// only-when-named are tried in order and the first that can run is taken (backend_choice/BackendChoice.h).
#include <string>

#include "Backend.h"
#include "backend_choice/BackendChoice.h"

namespace plat::window {

inline constexpr backends::Area kBackendArea{"RADIOLET_WINDOW", "window backend"};

// The process's backend, chosen on first use from the built-in registry and the environment
// and kept from then on; null when none can run (asked again on the next call).
Backend* processBackend();

// Why the last processBackend() gave null, as one line such as "gtk: cannot open X display
// \":5\""; empty when it did not.
std::string lastBackendFailure();

}  // namespace plat::window
