#pragma once
// The stack's side of the test hooks. The hooks are defined only by the test library
// (platform_bluetooth_testing, bluetooth/Testing.cpp), which only test binaries link: in the programs these
// weak references stay unresolved, and each call below is then a test of a null address and nothing more.
#include "platform/types.h"

namespace plat::bluetooth::faults {

namespace hook {
DWORD requestFailure() __attribute__((weak));
void stopAsked(HANDLE notification, HANDLE queue) __attribute__((weak));
}  // namespace hook

// Non-zero: this request for notifications is to fail with that error.
inline DWORD requestFailure() { return hook::requestFailure != nullptr ? hook::requestFailure() : 0; }

// Tells the test's observer, if any, that a stop was asked for (queue null when the handle was unknown).
inline void stopAsked(HANDLE notification, HANDLE queue) {
  if (hook::stopAsked != nullptr) {
    hook::stopAsked(notification, queue);
  }
}

}  // namespace plat::bluetooth::faults
