#pragma once
// The platform's error codes for what Linux reports: the one mapping of errno, and of the exceptions of the
// platform's internals, at the call surface.
#include "platform/types.h"

namespace plat::kernel {

// The platform's error code for an errno value: ERROR_TOO_MANY_OPEN_FILES when the process or the system
// has no descriptor left, ERROR_NOT_ENOUGH_MEMORY when memory or another resource ran out, ERROR_DISK_FULL
// when the disk (or the user's quota) is full, ERROR_FILE_READ_ONLY on a read-only file system,
// ERROR_WRITE_PROTECT when the user may not (write there), ERROR_NOT_READY when what should be there is
// gone, else ERROR_GEN_FAILURE. The errno's name is noted as the code's cause (kernel/ErrorCause.h).
DWORD errorOfErrno(int error);

// Only inside a catch block: the error code for the exception being handled (std::bad_alloc:
// ERROR_NOT_ENOUGH_MEMORY; std::system_error: errorOfErrno of its code; anything else: ERROR_GEN_FAILURE).
DWORD errorOfCurrentException();

}  // namespace plat::kernel
