#include "PostedQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace plat::window {

std::shared_ptr<PostedQueue> PostedQueue::create() {
  int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) {
    SetLastError(errno == EMFILE || errno == ENFILE ? ERROR_TOO_MANY_OPEN_FILES : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return std::shared_ptr<PostedQueue>(new PostedQueue(fd));
}

PostedQueue::PostedQueue(int fd) : fd_(fd) {}

PostedQueue::~PostedQueue() { close(fd_); }

bool PostedQueue::post(const MSG& message) {
  std::lock_guard<std::mutex> hold(lock_);
  if (messages_.size() >= kLimit) return false;
  messages_.push_back(message);
  // The counter only says "not empty": it is raised by the first message and cleared with the last.
  if (messages_.size() == 1) signal();
  return true;
}

bool PostedQueue::take(MSG& message) {
  std::lock_guard<std::mutex> hold(lock_);
  if (messages_.empty()) return false;
  message = messages_.front();
  messages_.pop_front();
  if (messages_.empty()) clear();
  return true;
}

void PostedQueue::drop(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  if (messages_.empty()) return;
  messages_.erase(std::remove_if(messages_.begin(), messages_.end(),
                                 [window](const MSG& m) { return m.hwnd == window; }),
                  messages_.end());
  if (messages_.empty()) clear();
}

std::size_t PostedQueue::size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return messages_.size();
}

void PostedQueue::signal() {
  std::uint64_t one = 1;
  // Cannot overflow: the counter is 0 whenever this runs.
  ssize_t written = write(fd_, &one, sizeof one);
  (void)written;
}

void PostedQueue::clear() {
  std::uint64_t count = 0;
  ssize_t got = read(fd_, &count, sizeof count);
  (void)got;
}

}  // namespace plat::window
