#pragma once
// A body run on a thread of its own (a modal dialog, WinMain), whose end the test waits for with a
// deadline.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Deadline.h"
#include "platform/types.h"

namespace radiolet::test {

class ThreadRun {
 public:
  explicit ThreadRun(std::function<INT_PTR()> body);
  // Waits for the body; one still running at the deadline fails the test and ends the process rather
  // than hang it.
  ~ThreadRun();
  ThreadRun(const ThreadRun&) = delete;
  ThreadRun& operator=(const ThreadRun&) = delete;

  // The body's result once it has returned, or nothing at the timeout.
  std::optional<INT_PTR> result(std::chrono::milliseconds timeout = kDeadline);
  // GetLastError on the body's thread right after it returned.
  DWORD lastError();
  // The body's thread, once it has started (0 when it did not by the deadline).
  DWORD threadId();

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_started = false;
  bool m_done = false;
  INT_PTR m_result = 0;
  DWORD m_error = 0;
  DWORD m_threadId = 0;
  std::thread m_thread;
};

}  // namespace radiolet::test
