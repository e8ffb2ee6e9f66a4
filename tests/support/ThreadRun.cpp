/*
 * Runs the body on its own thread and hands its progress to callers through fields under one
 * mutex: first the thread id with m_started, then result and error with m_done, each step
 * announced on the same condition variable.
 */
#include "ThreadRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/kernel.h"

namespace radiolet::test {

ThreadRun::ThreadRun(std::function<INT_PTR()> body) {
  m_thread = std::thread([this, body = std::move(body)] {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_threadId = GetCurrentThreadId();
      m_started = true;
    }
    m_changed.notify_all();
    const INT_PTR result = body();
    // Read before locking again, so that nothing run in between can replace the error the body
    // left.
    const DWORD error = GetLastError();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_result = result;
    m_error = error;
    m_done = true;
    m_changed.notify_all();
  });
}

ThreadRun::~ThreadRun() {
  // join() has no time-out, so the bounded wait comes first.
  if (!result(kDeadline)) {
    ADD_FAILURE() << "the body is still running at the deadline";
    std::fflush(nullptr);
    std::abort();
  }
  m_thread.join();
}

std::optional<INT_PTR> ThreadRun::result(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_changed.wait_for(lock, timeout, [&] { return m_done; })) {
    return std::nullopt;
  }
  return m_result;
}

DWORD ThreadRun::lastError() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_error;
}

DWORD ThreadRun::threadId() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_changed.wait_for(lock, kDeadline, [&] { return m_started; })) {
    ADD_FAILURE() << "the thread never started";
  }
  return m_threadId;
}

}  // namespace radiolet::test
