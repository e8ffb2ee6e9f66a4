/*
 * Holds the outcome of one mode switch, handed under a mutex from the completing side to a waiting
 * one. The first outcome stands, whether from complete() or from wait() reaching the deadline.
 */
#include "ModeRequest.h"

namespace plat::bluetooth::bluez {

void ModeRequest::complete(int result) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_completed) {
      return;
    }
    m_completed = true;
    // A timeout after markProgress() is stored as ERROR_IO_PENDING; m_then gets that translated
    // code too, outside the lock.
    m_result = result == static_cast<int>(ERROR_TIMEOUT) ? outOfTimeLocked() : result;
    result = m_result;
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

void ModeRequest::markProgress() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_progressed = true;
}

bool ModeRequest::progressed() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_progressed;
}

// The caller holds m_mutex, which is not recursive, so progressed() cannot be used here.
int ModeRequest::outOfTimeLocked() const { return static_cast<int>(m_progressed ? ERROR_IO_PENDING : ERROR_TIMEOUT); }

int ModeRequest::wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_done.wait_until(lock, m_deadline, [this] { return m_completed; })) {
    // Late replies still land in the request, harmlessly: nobody reads them any more.
    m_completed = true;
    m_result = outOfTimeLocked();
  }
  return m_result;
}

// Unlike wait(), running out of time here leaves the request open for a later complete().
std::optional<int> ModeRequest::waitUntil(Clock::time_point until) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_done.wait_until(lock, until, [this] { return m_completed; })) {
    return std::nullopt;
  }
  return m_result;
}

}  // namespace plat::bluetooth::bluez
