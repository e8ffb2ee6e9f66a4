#pragma once
// One thread's posted messages, in the order posted. Any thread may post; only the owning
// thread takes. An eventfd is readable exactly while messages wait, so the thread's loop
// sleeps in poll until there is something to hand out.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/window.h"

namespace plat::window {

class PostedQueue {
 public:
  // A post fails once this many messages wait.
  static constexpr std::size_t kLimit = 10000;

  // A new queue, or null with the last error set when its eventfd cannot be made.
  static std::shared_ptr<PostedQueue> create();
  ~PostedQueue();
  PostedQueue(const PostedQueue&) = delete;
  PostedQueue& operator=(const PostedQueue&) = delete;

  // Readable while messages wait.
  int fd() const { return m_fd; }

  // False when the queue is full.
  bool post(const MSG& message);
  // The oldest message, or false when none waits.
  bool take(MSG& message);
  // Forgets every message for the window.
  void drop(HWND window);
  std::size_t size() const;

 private:
  explicit PostedQueue(int fd);
  void signal();
  void clear();

  mutable std::mutex m_lock;
  std::deque<MSG> m_messages;
  int m_fd;
};

}  // namespace plat::window
