#pragma once
// Hooks for tests to reach the framework's failure paths. Link platform_framework_internal and
// include "framework/Testing.h". Every hook is thread-safe.

namespace plat::framework::testing {

// The next `count` Module::Init calls find no memory for their bookkeeping and return E_OUTOFMEMORY.
// Calls add up; failNextModuleInit(0) cancels what is left.
void failNextModuleInit(unsigned count = 1);

}  // namespace plat::framework::testing
