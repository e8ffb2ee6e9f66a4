#pragma once
// The one interface every Bluetooth backend implements; the core (Stack) owns one of them.
#include <functional>
#include <memory>

#include "backend_choice/BackendEntry.h"
#include "platform/types.h"

namespace plat::bluetooth {

class Backend {
 public:
  // Called by the backend, on any thread, each time the radio's on/off state may have changed
  // (true: some adapter is powered). The core turns edges into stack events, so repeats are harmless.
  using PowerListener = std::function<void(bool on)>;

  virtual ~Backend() = default;

  // Starts watching the radio; the listener is called with the state at start before this returns.
  virtual void start(PowerListener listener) = 0;
  // ERROR_SUCCESS with the mode (0, 1, 2), or a platform error code. Never blocks on I/O.
  virtual int getMode(DWORD& mode) = 0;
  // ERROR_SUCCESS once the radio is in the mode, or a platform error code.
  virtual int setMode(DWORD mode) = 0;
};

// The Bluetooth area's registry rows (see backend_choice/BackendEntry.h).
using BackendEntry = backends::Entry<Backend>;
using BackendRows = backends::Rows<Backend>;

}  // namespace plat::bluetooth
