#pragma once
// A latch that one thread opens and others wait on, each wait with the deadline of its test.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace radiolet::test {

class Latch {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  // Shut again, for a test that waits for the same thing more than once.
  void close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
  }
  // True once the latch is open; false when it was still shut at the deadline.
  bool wait(std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

}  // namespace radiolet::test
