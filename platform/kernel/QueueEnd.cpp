/*
 * Reports each end to the shared queue when it is made and when it goes, and turns away a transfer
 * in the wrong direction before the queue sees it.
 */
#include "QueueEnd.h"

#include "HandleTable.h"

namespace plat::kernel {

QueueEnd::QueueEnd(std::shared_ptr<MessageQueue> queue, bool read) : m_queue(std::move(queue)), m_read(read) {
  m_queue->attachEnd(m_read);
}

QueueEnd::~QueueEnd() { m_queue->detachEnd(m_read); }

// Goes through the constructor, so the new end is attached in its own right and may outlive this
// one.
std::shared_ptr<QueueEnd> QueueEnd::openOther(bool read) const { return std::make_shared<QueueEnd>(m_queue, read); }

DWORD QueueEnd::write(const void* data, DWORD size, DWORD milliseconds, DWORD flags) {
  return m_read ? ERROR_ACCESS_DENIED : m_queue->write(data, size, milliseconds, flags);
}

DWORD QueueEnd::read(void* buffer, DWORD size, DWORD& bytesRead, DWORD milliseconds, DWORD& flags) {
  return m_read ? m_queue->read(buffer, size, bytesRead, milliseconds, flags) : ERROR_ACCESS_DENIED;
}

std::shared_ptr<QueueEnd> findQueueEnd(HANDLE handle) { return HandleTable::instance().find<QueueEnd>(handle); }

}  // namespace plat::kernel
