#pragma once
// Which window backend this process uses: RADIOLET_WINDOW names one; unset, the rows that are
// not only-when-named are tried in order and the first that can run is taken.
#include <cstddef>
#include <memory>
#include <string>

#include "Backend.h"

namespace plat::window {

struct BackendChoice {
  std::unique_ptr<Backend> backend;  // null when none can run
  std::string failure;               // why, when backend is null
};

// The backend chosen from `rows` for the value of RADIOLET_WINDOW (null or empty: unset). A
// named backend that cannot run is not replaced by another.
BackendChoice chooseBackend(const char* named, const BackendEntry* rows, std::size_t count);

// The process's backend, chosen on first use from the built-in registry and the environment
// and kept from then on; null when none can run (asked again on the next call).
Backend* processBackend();

// Why the last processBackend() gave null, as one line such as "gtk: cannot open X display
// \":5\""; empty when it did not.
std::string lastBackendFailure();

}  // namespace plat::window
