#pragma once
// CWorkerThread: runs one callable on a system thread of its own and lets its owner wait for the end.
#include "HandlePtr.h"
#include "StartThread.h"
#include "platform/kernel.h"

class CWorkerThread {
 public:
  // Starts the thread at once, running a copy of func. When the thread cannot be created the object is
  // still made, with a null handle: Wait then fails at once.
  template <typename Func>
  explicit CWorkerThread(const Func& func) : m_handle(StartThread(func), CloseHandle) {}

  // The destructor only closes the handle: a thread still running goes on to the end of its callable.

  // True exactly when the wait ends because the thread has ended; false on time-out or failure.
  bool Wait(DWORD timeout);

 private:
  HandlePtr m_handle;
};
