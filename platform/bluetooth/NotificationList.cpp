#include "NotificationList.h"

#include <algorithm>
#include <new>

#include "platform/kernel.h"

namespace plat::bluetooth {

namespace {

// Notification handles live outside every address a pointer or a kernel handle can take (the top bits
// make them non-canonical on 64-bit machines) and are never reused, so a stale one is always refused.
constexpr std::uintptr_t kNotificationTag = static_cast<std::uintptr_t>(0xB7E5) << 48;

HANDLE notificationHandle(std::uintptr_t serial) { return reinterpret_cast<HANDLE>(kNotificationTag | serial); }

}  // namespace

HANDLE NotificationList::add(HANDLE queue) {
  // Only a read end: a write end or any other handle would never be read by anyone.
  std::shared_ptr<kernel::QueueEnd> end = kernel::findQueueEnd(queue);
  if (!end || !end->isReadEnd()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  try {
    std::shared_ptr<kernel::QueueEnd> writer = end->openOther(false);
    std::lock_guard<std::mutex> lock(m_mutex);
    const HANDLE notification = notificationHandle(m_next++);
    m_registrations.push_back({notification, queue, std::move(writer)});
    return notification;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

bool NotificationList::remove(HANDLE notification, HANDLE* queue) {
  // The write end goes after the lock is let go: its last reference may take the queue's body with it.
  Registration gone{};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                           [&](const Registration& r) { return r.notification == notification; });
    if (notification == nullptr || it == m_registrations.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    gone = *it;
    m_registrations.erase(it);
  }
  if (queue != nullptr) {
    *queue = gone.queue;
  }
  return true;
}

std::size_t NotificationList::write(const void* data, DWORD size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::size_t delivered = 0;
  for (const Registration& r : m_registrations) {
    // Time-out 0: the stack's thread must never wait on a reader. A full queue loses this event, for
    // that queue only; the others still get it.
    if (r.writer->write(data, size, 0, 0) == ERROR_SUCCESS) {
      ++delivered;
    }
  }
  return delivered;
}

bool NotificationList::writeTo(HANDLE notification, const void* data, DWORD size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (const Registration& r : m_registrations) {
    if (r.notification == notification) {
      return r.writer->write(data, size, 0, 0) == ERROR_SUCCESS;
    }
  }
  return false;
}

}  // namespace plat::bluetooth
