// The thread calls of the platform surface.
#include "Failure.h"
#include "Faults.h"
#include "HandleTable.h"
#include "Thread.h"
#include "platform/kernel.h"

using plat::kernel::HandleTable;
using plat::kernel::Thread;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, std::size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  if (start == nullptr || (creationFlags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (plat::kernel::faults::takeThreadFailure()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The handle exists before the thread starts: once it runs, the caller's parameter belongs to the thread,
  // so nothing may fail after that point.
  HandleTable& table = HandleTable::instance();
  HANDLE handle = nullptr;
  try {
    auto thread = std::make_shared<Thread>();
    handle = table.insert(thread);
    Thread::start(thread, start, parameter, stackSize);
    if (threadId != nullptr) {
      *threadId = thread->id();
    }
    return handle;
  } catch (...) {
    const DWORD error = plat::kernel::errorOfCurrentException();
    if (handle != nullptr) {
      table.remove(handle);
    }
    SetLastError(error);
    return nullptr;
  }
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  std::shared_ptr<Thread> thread = HandleTable::instance().find<Thread>(handle);
  if (!thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (exitCode == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *exitCode = thread->exitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() { return plat::kernel::currentThreadId(); }
