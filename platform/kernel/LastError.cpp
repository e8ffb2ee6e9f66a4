// The last error, one per thread.
#include "platform/kernel.h"

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

void SetLastError(DWORD error) { t_lastError = error; }

DWORD GetLastError() { return t_lastError; }
