#pragma once
// The one wait every blocking call of the kernel goes through.
#include <cstddef>
#include <memory>

#include "Object.h"
#include "platform/types.h"

namespace plat::kernel {

// Waits until one of the objects is signalled and acquired, or the time-out passes.
// WAIT_OBJECT_0 + the lowest index acquired, WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
// The caller holds the references, so the objects outlive the wait even when their handles are closed.
DWORD waitAny(const std::shared_ptr<Object>* objects, std::size_t count, DWORD milliseconds);

}  // namespace plat::kernel
