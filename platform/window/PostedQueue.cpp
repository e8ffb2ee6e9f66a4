/*
 * Wraps a signalled deque of messages, leaving storage and signalling to it, and turns a failed
 * construction into null plus a last error.
 */
#include "PostedQueue.h"

#include "kernel/Failure.h"

namespace plat::window {

std::shared_ptr<PostedQueue> PostedQueue::create() {
  try {
    // The constructor is private, which std::make_shared could not reach.
    return std::shared_ptr<PostedQueue>(new PostedQueue);
  } catch (...) {
    SetLastError(kernel::errorOfCurrentException());
    return nullptr;
  }
}

PostedQueue::PostedQueue() = default;

PostedQueue::~PostedQueue() = default;

bool PostedQueue::post(const MSG& message) { return m_messages.push(message); }

bool PostedQueue::take(MSG& message) { return m_messages.take(message); }

void PostedQueue::drop(HWND window) {
  // Matching messages go to an empty callback, which discards them.
  m_messages.takeAll([window](const MSG& m) { return m.hwnd == window; }, [](MSG&&) {});
}

std::size_t PostedQueue::size() const { return m_messages.size(); }

std::size_t PostedQueue::peak() const { return m_messages.peak(); }

}  // namespace plat::window
