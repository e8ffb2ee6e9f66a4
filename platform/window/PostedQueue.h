#pragma once
// One thread's posted messages, in the order posted. Any thread may post; only the owning
// thread takes. Its signal is readable exactly while messages wait, so the thread's loop
// sleeps in poll until there is something to hand out.
//
// There is no count limit: memory is. A posted message is often a report that decides what a
// window shows (the radio's state), and a thread held up for a while (a slow handler) must still
// find every report, in order, when it comes back; refusing the newest ones would leave the window
// on a stale state for good. A message costs sizeof(MSG) bytes while it waits.
#include <cstddef>
#include <memory>

#include "kernel/SignalledDeque.h"
#include "platform/window.h"

namespace plat::window {

class PostedQueue {
 public:
  // A new queue, or null with the last error set when its signal cannot be made.
  static std::shared_ptr<PostedQueue> create();
  ~PostedQueue();
  PostedQueue(const PostedQueue&) = delete;
  PostedQueue& operator=(const PostedQueue&) = delete;

  // Readable while messages wait.
  int fd() const { return m_messages.fd(); }

  // False only when memory for the message cannot be had; the queue keeps what it holds.
  bool post(const MSG& message);
  // The oldest message, or false when none waits.
  bool take(MSG& message);
  // Forgets every message for the window.
  void drop(HWND window);
  std::size_t size() const;
  // The most messages that have waited at once since the queue was made.
  std::size_t peak() const;

 private:
  PostedQueue();

  kernel::SignalledDeque<MSG> m_messages;
};

}  // namespace plat::window
