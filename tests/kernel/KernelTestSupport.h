#pragma once
// Small helpers for the kernel's tests: owned handles, threads that are always joined, and knowing that
// another thread is parked in a wait.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

#include "Deadline.h"
#include "platform/kernel.h"

namespace kerneltest {

using radiolet::test::kDeadlineMs;

// Closes the handle when the test leaves, however it leaves.
class Owned {
 public:
  explicit Owned(HANDLE handle = nullptr) : m_handle(handle) {}
  ~Owned() {
    if (m_handle != nullptr) {
      CloseHandle(m_handle);
    }
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  HANDLE get() const { return m_handle; }
  // Gives the handle up, for a test that closes it itself.
  HANDLE release() {
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }

 private:
  HANDLE m_handle;
};

inline HANDLE makeEvent(bool manualReset, bool initiallySet) {
  return CreateEventW(nullptr, manualReset ? TRUE : FALSE, initiallySet ? TRUE : FALSE, nullptr);
}

// Runs a body on a new platform thread. The destructor waits for the body to end, and aborts the test
// binary when it does not within the deadline, so that no thread outlives the locals it uses.
class Worker {
 public:
  explicit Worker(std::function<void()> body);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  HANDLE handle() const { return m_handle; }
  DWORD id() const { return m_id; }
  // True once the body has returned, waiting up to milliseconds for it.
  bool finished(DWORD milliseconds = kDeadlineMs) const {
    return WaitForSingleObject(m_handle, milliseconds) == WAIT_OBJECT_0;
  }

 private:
  static DWORD entry(LPVOID parameter);

  std::function<void()> m_body;
  HANDLE m_handle = nullptr;
  DWORD m_id = 0;
};

// Records, through the kernel's test hook, each time a thread is about to block in a wait.
class ParkedThreads {
 public:
  ParkedThreads();
  ~ParkedThreads();
  // True once the thread has been about to block (again) since the last call for it, within the deadline.
  bool waitUntilParked(DWORD threadId, DWORD milliseconds = kDeadlineMs);

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<DWORD, unsigned> m_parked;
};

}  // namespace kerneltest
