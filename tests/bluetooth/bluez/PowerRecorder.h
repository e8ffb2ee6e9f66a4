#pragma once
// Records what a backend tells its listener, and lets a test block until a condition holds: the condition
// is checked again at each report, so the wait ends on the report that makes it true.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "Deadline.h"
#include "bluetooth/Backend.h"

namespace radiolet::testbus {

class PowerRecorder {
 public:
  // A listener that records into this recorder, which must outlive the backend using it.
  plat::bluetooth::Backend::PowerListener listener() {
    return [this](bool on) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(on);
      }
      m_changed.notify_all();
    };
  }

  // The on/off edges as the stack would see them: the state at start, then each change of it.
  std::vector<bool> edges() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<bool> edges;
    for (bool on : m_reports) {
      if (edges.empty() || edges.back() != on) {
        edges.push_back(on);
      }
    }
    return edges;
  }

  // How many reports came, repeats included.
  std::size_t reportCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports.size();
  }

  // True once check() holds, checked now and after each report; false at the deadline.
  bool waitFor(const std::function<bool()>& check, std::chrono::milliseconds deadline = radiolet::test::kDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      // check() may read edges() or the backend, so it runs unlocked; a report meanwhile is not lost
      // because the wait below compares against the count seen before it.
      const std::size_t seen = m_reports.size();
      lock.unlock();
      const bool holds = check();
      lock.lock();
      if (holds) {
        return true;
      }
      if (!m_changed.wait_until(lock, until, [&] { return m_reports.size() != seen; })) {
        return false;
      }
    }
  }

  // True once the edges are exactly these.
  bool waitForEdges(const std::vector<bool>& expected) {
    return waitFor([&] { return edges() == expected; });
  }

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<bool> m_reports;
};

}  // namespace radiolet::testbus
