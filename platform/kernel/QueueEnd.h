#pragma once
// One end of a message queue, the object a queue handle refers to. Other platform areas use it directly:
// the Bluetooth stack turns the program's read handle into a write end of its own with
//   auto end = plat::kernel::findQueueEnd(handle);   // null: not a queue
//   auto writer = end->openOther(false);             // a write end that keeps the queue alive
//   writer->write(&record, sizeof record, 0, 0);     // ERROR_SUCCESS or the error code
#include <memory>

#include "MessageQueue.h"
#include "Object.h"
#include "platform/types.h"

namespace plat::kernel {

class QueueEnd : public Object {
 public:
  QueueEnd(std::shared_ptr<MessageQueue> queue, bool read);
  ~QueueEnd() override;
  QueueEnd(const QueueEnd&) = delete;
  QueueEnd& operator=(const QueueEnd&) = delete;

  bool isReadEnd() const { return m_read; }
  // A new end of the same queue. Throws std::bad_alloc.
  std::shared_ptr<QueueEnd> openOther(bool read) const;

  // As MessageQueue::write; ERROR_ACCESS_DENIED on a read end.
  DWORD write(const void* data, DWORD size, DWORD milliseconds, DWORD flags);
  // As MessageQueue::read; ERROR_ACCESS_DENIED on a write end.
  DWORD read(void* buffer, DWORD size, DWORD& bytesRead, DWORD milliseconds, DWORD& flags);

  // A read end is signalled while a message waits, a write end while a write would not wait.
  int waitFd() const override { return m_read ? m_queue->messageFd() : m_queue->roomFd(); }
  // A read end knows without a system call whether a message waits.
  std::optional<bool> signalledNow() const override {
    return m_read ? std::optional<bool>(m_queue->hasMessage()) : std::nullopt;
  }

  const MessageQueue& queue() const { return *m_queue; }
  MessageQueue& queue() { return *m_queue; }

 private:
  std::shared_ptr<MessageQueue> m_queue;
  const bool m_read;
};

// The queue end behind a handle, or null when the handle is not an open queue end.
std::shared_ptr<QueueEnd> findQueueEnd(HANDLE handle);

}  // namespace plat::kernel
