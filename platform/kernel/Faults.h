#pragma once
// The kernel's side of the test hooks. The hooks are defined only by the test library
// (platform_kernel_testing, kernel/Testing.cpp), which only test binaries link: in the programs these weak
// references stay unresolved, and each call below is then a test of a null address and nothing more.

namespace plat::kernel::faults {

namespace hook {
bool takeThreadFailure() __attribute__((weak));
bool takeQueueFailure() __attribute__((weak));
bool takeEventFailure() __attribute__((weak));
void aboutToBlock() __attribute__((weak));
}  // namespace hook

// True when this CreateThread call is to fail.
inline bool takeThreadFailure() { return hook::takeThreadFailure != nullptr && hook::takeThreadFailure(); }
// True when this CreateMsgQueue call is to fail.
inline bool takeQueueFailure() { return hook::takeQueueFailure != nullptr && hook::takeQueueFailure(); }
// True when this CreateEventW call is to fail.
inline bool takeEventFailure() { return hook::takeEventFailure != nullptr && hook::takeEventFailure(); }
// Tells the test hook, if one is set, that this thread is about to block in a wait.
inline void aboutToBlock() {
  if (hook::aboutToBlock != nullptr) {
    hook::aboutToBlock();
  }
}

}  // namespace plat::kernel::faults
