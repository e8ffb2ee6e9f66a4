/*
 * Runs test bodies on platform threads and tells a test when a thread is about to block. A
 * Worker's thread calls the stored body through entry, and the destructor joins it before closing
 * the handle. ParkedThreads counts blocks per thread id under a mutex, fed by a process-wide hook
 * that its destructor clears.
 */
#include "KernelTestSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "kernel/testing/Testing.h"

namespace kerneltest {

Worker::Worker(std::function<void()> body) : m_body(std::move(body)) {
  m_handle = CreateThread(nullptr, 0, &Worker::entry, this, 0, &m_id);
  if (m_handle == nullptr) {
    std::fprintf(stderr, "Worker: CreateThread failed (%u)\n", GetLastError());
    std::abort();
  }
}

Worker::~Worker() {
  if (WaitForSingleObject(m_handle, kDeadlineMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "Worker: the thread did not end within the deadline\n");
    std::abort();
  }
  CloseHandle(m_handle);
}

DWORD Worker::entry(LPVOID parameter) {
  static_cast<Worker*>(parameter)->m_body();
  return 0;
}

ParkedThreads::ParkedThreads() {
  plat::kernel::testing::onWaitBlocks([this](DWORD threadId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_parked[threadId];
    m_changed.notify_all();
  });
}

ParkedThreads::~ParkedThreads() { plat::kernel::testing::onWaitBlocks({}); }

bool ParkedThreads::waitUntilParked(DWORD threadId, DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  const bool parked =
      m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return m_parked[threadId] > 0; });
  if (parked) {
    // Uses up one block, so the next call for this thread needs a further one.
    --m_parked[threadId];
  }
  return parked;
}

}  // namespace kerneltest
