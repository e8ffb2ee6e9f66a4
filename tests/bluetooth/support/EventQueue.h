#pragma once
// A message queue registered for stack events, read the way the program reads it.
#include <optional>
#include <vector>

#include "platform/types.h"

namespace radiolet::test {

class EventQueue {
 public:
  // A read end for 72-byte records (maxMessages 0: no limit), registered with the process's stack when
  // `registered`. ADD_FAILURE when either fails.
  explicit EventQueue(DWORD maxMessages = 0, bool registered = true);
  // Stops the notifications, then closes the queue.
  ~EventQueue();
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  HANDLE queue() const { return m_queue; }
  HANDLE notification() const { return m_notification; }
  // Stops the notifications now; true when the stack knew them.
  bool stop();

  // The next event's id, waiting at most timeoutMs for it; nullopt when none came.
  std::optional<DWORD> next(DWORD timeoutMs);
  // The ids of every event waiting now, without waiting for more.
  std::vector<DWORD> drain();

 private:
  HANDLE m_queue = nullptr;
  HANDLE m_notification = nullptr;
};

}  // namespace radiolet::test
