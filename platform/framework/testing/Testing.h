#pragma once
#include <functional>
// Hooks for tests to reach the framework's failure paths and the moments between its steps. Link
// platform_framework_internal and include "framework/testing/Testing.h". Every hook is thread-safe.

namespace plat::framework::testing {

// The next `count` Module::Init calls find no memory for their bookkeeping and return E_OUTOFMEMORY.
// Calls add up; failNextModuleInit(0) cancels what is left.
void failNextModuleInit(unsigned count = 1);

// Called on the thread that runs a dialog, each time it has recorded the dialog as the window it is about
// to create and before it creates it, so a test can hold one thread there while another records its own.
// An empty function removes the hook.
void onCreationRecorded(std::function<void()> hook);

}  // namespace plat::framework::testing
