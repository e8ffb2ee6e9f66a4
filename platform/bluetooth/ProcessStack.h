#pragma once
// The one stack of the process.
#include <memory>

#include "Backend.h"
#include "Stack.h"

namespace plat::bluetooth {

// Begins making the process's stack on a thread of its own: the choice of backend and the backend's
// first read of the radio go on while the caller does other work (the window system's start). Called once
// at process start; does nothing when the stack exists or is being made already.
void startProcessStack();

// The process's stack: the one begun by startProcessStack (waited for if still being made), else made
// now, on the backend that RADIOLET_RADIO and the registry choose. Either way the choice's line on
// standard error, if any, comes at this first use. Thread-safe. It lives until the process ends; its
// backend is stopped when exit begins.
Stack& processStack();

// Replaces the process's stack by one on the given backend (null: no radio). For tests only: no other
// thread may be inside a stack call while it runs.
void replaceProcessStack(std::unique_ptr<Backend> backend);

}  // namespace plat::bluetooth
