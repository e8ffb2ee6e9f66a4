#include "PostedQueue.h"

#include <algorithm>
#include <new>

#include "kernel/Failure.h"

namespace plat::window {

std::shared_ptr<PostedQueue> PostedQueue::create() {
  try {
    return std::shared_ptr<PostedQueue>(new PostedQueue);
  } catch (...) {
    SetLastError(kernel::errorOfCurrentException());
    return nullptr;
  }
}

PostedQueue::PostedQueue() : m_waiting(false) {}

PostedQueue::~PostedQueue() = default;

bool PostedQueue::post(const MSG& message) {
  std::lock_guard<std::mutex> hold(m_lock);
  try {
    m_messages.push_back(message);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (m_messages.size() > m_peak) {
    m_peak = m_messages.size();
  }
  // The signal only says "not empty": it is raised by the first message and cleared with the last.
  if (m_messages.size() == 1) {
    m_waiting.raise();
  }
  return true;
}

bool PostedQueue::take(MSG& message) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_messages.empty()) {
    return false;
  }
  message = m_messages.front();
  m_messages.pop_front();
  if (m_messages.empty()) {
    m_waiting.clear();
  }
  return true;
}

void PostedQueue::drop(HWND window) {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_messages.empty()) {
    return;
  }
  m_messages.erase(
      std::remove_if(m_messages.begin(), m_messages.end(), [window](const MSG& m) { return m.hwnd == window; }),
      m_messages.end());
  if (m_messages.empty()) {
    m_waiting.clear();
  }
}

std::size_t PostedQueue::size() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_messages.size();
}

std::size_t PostedQueue::peak() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_peak;
}

}  // namespace plat::window
