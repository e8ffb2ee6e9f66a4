#pragma once
// The framework's side of the test hooks. The hooks are defined only by the test library
// (platform_framework_testing, framework/Testing.cpp), which only test binaries link: in the programs these
// weak references stay unresolved, and each call below is then a test of a null address and nothing more.

namespace plat::framework::faults {

namespace hook {
bool takeModuleInitFailure() __attribute__((weak));
void creationRecorded() __attribute__((weak));
}  // namespace hook

// True when this Module::Init is to find no memory.
inline bool takeModuleInitFailure() { return hook::takeModuleInitFailure != nullptr && hook::takeModuleInitFailure(); }

// Runs the test's hook, if one is set, after a dialog has been recorded for its window.
inline void creationRecorded() {
  if (hook::creationRecorded != nullptr) {
    hook::creationRecorded();
  }
}

}  // namespace plat::framework::faults
