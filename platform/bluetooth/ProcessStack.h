#pragma once
// The one stack of the process.
#include <memory>

#include "Backend.h"
#include "Stack.h"

namespace plat::bluetooth {

// The process's stack, made on first use on the backend that RADIOLET_RADIO and the registry choose.
// Thread-safe. It lives until the process ends; its backend is stopped when exit begins.
Stack& processStack();

// Replaces the process's stack by one on the given backend (null: no radio). For tests only: no other
// thread may be inside a stack call while it runs.
void replaceProcessStack(std::unique_ptr<Backend> backend);

}  // namespace plat::bluetooth
