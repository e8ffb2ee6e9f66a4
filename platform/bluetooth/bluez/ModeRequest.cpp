#include "ModeRequest.h"

namespace plat::bluetooth {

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

int ModeRequest::wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_done.wait_until(lock, m_deadline, [this] { return m_completed; })) {
    // Late replies still land in the request, harmlessly: nobody reads them any more.
    m_completed = true;
    m_result = static_cast<int>(ERROR_TIMEOUT);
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

}  // namespace plat::bluetooth
