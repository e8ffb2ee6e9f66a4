#pragma once
// Starting a system thread that runs a copy of a callable.
#include <memory>

#include "ThreadFunc.h"
#include "platform/kernel.h"

// The start routine of every thread made by StartThread: runs the holder given as the parameter, deletes
// it, and returns 0 as the exit code. It catches nothing.
DWORD WINAPI ThreadEntry(LPVOID parameter);

// Copies the callable into a heap holder and starts a thread running it. The new thread's handle, or null
// when the thread could not be created (the holder is then freed before this returns). Memory running out
// while the holder is made propagates as std::bad_alloc, and no thread is created.
template <typename Func>
HANDLE StartThread(const Func& func) {
  std::unique_ptr<CThreadFuncBase> holder(new CThreadFunc<Func>(func));
  // The id is never used; the platform is given somewhere to put it all the same.
  DWORD threadId = 0;
  HANDLE thread = CreateThread(NULL, 0, ThreadEntry, holder.get(), 0, &threadId);
  if (thread != NULL) {
    // The new thread owns the holder from here on.
    holder.release();
  }
  return thread;
}
