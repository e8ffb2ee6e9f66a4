#include "PostedQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

namespace plat::window {

std::shared_ptr<PostedQueue> PostedQueue::create() {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    SetLastError(errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return std::shared_ptr<PostedQueue>(new PostedQueue(fd));
}

PostedQueue::PostedQueue(int fd) : m_fd(fd) {}

PostedQueue::~PostedQueue() { close(m_fd); }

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
  // The counter only says "not empty": it is raised by the first message and cleared with the last.
  if (m_messages.size() == 1) {
    signal();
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
    clear();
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
    clear();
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

void PostedQueue::signal() {
  std::uint64_t one = 1;
  // Cannot overflow: the counter is 0 whenever this runs.
  ssize_t written = write(m_fd, &one, sizeof one);
  (void)written;
}

void PostedQueue::clear() {
  std::uint64_t count = 0;
  ssize_t got = read(m_fd, &count, sizeof count);
  (void)got;
}

}  // namespace plat::window
