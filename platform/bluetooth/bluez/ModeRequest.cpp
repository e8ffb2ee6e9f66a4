#include "ModeRequest.h"

namespace plat::bluetooth::bluez {

void ModeRequest::complete(int result) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_completed) {
      return;
    }
    m_completed = true;
    m_result = result;
  }
  m_done.notify_all();
  if (m_then) {
    m_then(result);
  }
}

bool ModeRequest::completed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_completed;
}

ModeRequest::Clock::time_point ModeRequest::deadline() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_deadline;
}

void ModeRequest::extendDeadline(Clock::time_point later) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (later <= m_deadline) {
      return;
    }
    m_deadline = later;
  }
  m_done.notify_all();
}

int ModeRequest::wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The deadline may move on while this waits; each wake-up measures against the current one.
  while (!m_completed) {
    const Clock::time_point deadline = m_deadline;
    if (m_done.wait_until(lock, deadline) == std::cv_status::timeout && !m_completed && m_deadline == deadline) {
      // Late replies still land in the request, harmlessly: nobody reads them any more.
      m_completed = true;
      m_result = static_cast<int>(ERROR_TIMEOUT);
    }
  }
  return m_result;
}

std::optional<int> ModeRequest::waitUntil(Clock::time_point until) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_done.wait_until(lock, until, [this] { return m_completed; })) {
    return std::nullopt;
  }
  return m_result;
}

}  // namespace plat::bluetooth::bluez
