#pragma once
// Turns the exceptions of the kernel's internals into the platform's error codes at the call surface.
#include "platform/types.h"

namespace plat::kernel {

// Only inside a catch block: the error code for the exception being handled
// (ERROR_NOT_ENOUGH_MEMORY, ERROR_TOO_MANY_OPEN_FILES or ERROR_GEN_FAILURE).
DWORD errorOfCurrentException();

}  // namespace plat::kernel
