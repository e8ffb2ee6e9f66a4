#pragma once
// The queues registered for stack events, each with the write end the stack puts events into.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/QueueEnd.h"
#include "platform/types.h"

namespace plat::bluetooth {

class NotificationList {
 public:
  NotificationList() = default;
  NotificationList(const NotificationList&) = delete;
  NotificationList& operator=(const NotificationList&) = delete;

  // A new notification handle for the queue, or null with ERROR_INVALID_HANDLE when it is not the read
  // end of an open queue.
  HANDLE add(HANDLE queue);
  // Drops the registration; false (ERROR_INVALID_HANDLE set) for a null or unknown notification handle.
  // queue receives the registered read end when it is not null.
  bool remove(HANDLE notification, HANDLE* queue);
  // Writes one message into every registered queue, in registration order. The number of queues that
  // took it: a queue that is full, broken or gone loses this message, and only that queue.
  std::size_t write(const void* data, DWORD size);
  // Writes one message into the one queue registered under notification; false when that queue did not
  // take it (full, broken, gone) or the handle is unknown.
  bool writeTo(HANDLE notification, const void* data, DWORD size);
  // How many registrations are held (defined in the tests' library, bluetooth/testing/Accessors.cpp).
  std::size_t size() const;

 private:
  struct Registration {
    HANDLE notification;
    HANDLE queue;
    // The stack's own write end: not a handle of the program's, and it keeps the queue's body alive.
    std::shared_ptr<kernel::QueueEnd> writer;
  };

  mutable std::mutex m_mutex;
  std::vector<Registration> m_registrations;
  std::uintptr_t m_next = 1;
};

}  // namespace plat::bluetooth
