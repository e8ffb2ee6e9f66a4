/*
 * Passes whole messages from writers to readers through a deque guarded by one mutex. A write or
 * read tries under the lock; if it cannot go on, it releases the lock, polls the matching signal
 * until its deadline, and tries again. Whatever changes the messages or the attached ends calls
 * updateSignalsLocked before letting go of the lock, so the signals agree with the state whenever
 * the lock is free.
 */
#include "MessageQueue.h"

#include <poll.h>

#include <cstring>
#include <new>

#include "Deadline.h"
#include "platform/msgqueue.h"

namespace plat::kernel {

MessageQueue::MessageQueue(DWORD maxMessages, DWORD maxMessageSize, DWORD flags)
    : m_maxMessages(maxMessages), m_maxMessageSize(maxMessageSize), m_flags(flags) {}

// A queue that has not had a reader yet counts as broken too, so without MSGQUEUE_ALLOW_BROKEN a
// write made before the first read end is attached fails at once.
bool MessageQueue::brokenLocked() const { return m_readers == 0 && (m_flags & MSGQUEUE_ALLOW_BROKEN) == 0; }

void MessageQueue::updateSignalsLocked() {
  const bool message = !m_messages.empty();
  if (message != m_messageRaised) {
    message ? m_hasMessage.raise() : m_hasMessage.clear();
    m_messageRaised = message;
  }
  // A broken queue counts as room, so that a writer waiting for room wakes up and fails at once.
  const bool room = !fullLocked() || brokenLocked();
  // With a limit of 2 and a reader attached, the second message turns room false and clears the
  // signal; the next read leaves one message and raises it again.
  if (room != m_roomRaised) {
    room ? m_hasRoom.raise() : m_hasRoom.clear();
    m_roomRaised = room;
  }
}

DWORD MessageQueue::write(const void* data, DWORD size, DWORD milliseconds, DWORD flags) {
  if (size > m_maxMessageSize) {
    return ERROR_INSUFFICIENT_BUFFER;
  }
  // The copy is made before the lock is taken; a queue that is full or broken just drops it again.
  Message message{{}, flags};
  try {
    const auto* bytes = static_cast<const unsigned char*>(data);
    message.bytes.assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  const Deadline deadline(milliseconds);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (brokenLocked()) {
        return ERROR_PIPE_NOT_CONNECTED;
      }
      if (!fullLocked()) {
        // Moved only on the pass that succeeds, so a write that had to wait still has its bytes
        // for the next try.
        m_messages.push_back(std::move(message));
        updateSignalsLocked();
        return ERROR_SUCCESS;
      }
    }
    pollfd room{m_hasRoom.fd(), POLLIN, 0};
    const int ready = deadline.poll(&room, 1);
    if (ready == 0) {
      return ERROR_TIMEOUT;
    }
    if (ready < 0) {
      return ERROR_GEN_FAILURE;
    }
  }
}

DWORD MessageQueue::read(void* buffer, DWORD size, DWORD& bytesRead, DWORD milliseconds, DWORD& flags) {
  const Deadline deadline(milliseconds);
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_messages.empty()) {
        Message& first = m_messages.front();
        bytesRead = static_cast<DWORD>(first.bytes.size());
        if (first.bytes.size() > size) {
          return ERROR_INSUFFICIENT_BUFFER;
        }
        // The caller may pass a null buffer for an empty message, and memcpy must not be given a
        // null pointer even for zero bytes.
        if (!first.bytes.empty()) {
          std::memcpy(buffer, first.bytes.data(), first.bytes.size());
        }
        flags = first.flags;
        m_messages.pop_front();
        updateSignalsLocked();
        return ERROR_SUCCESS;
      }
    }
    // Another reader may take the message between the wake-up and the lock; then this loop waits again.
    pollfd message{m_hasMessage.fd(), POLLIN, 0};
    const int ready = deadline.poll(&message, 1);
    if (ready == 0) {
      return ERROR_TIMEOUT;
    }
    if (ready < 0) {
      return ERROR_GEN_FAILURE;
    }
  }
}

bool MessageQueue::hasMessage() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_messages.empty();
}

void MessageQueue::attachEnd(bool read) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (read) {
    ++m_readers;
  } else {
    ++m_writers;
  }
  updateSignalsLocked();
}

// Each call must match an earlier attachEnd of the same kind: the counts are unsigned, and one
// detach too many would wrap to a huge number and hide that no reader is left.
void MessageQueue::detachEnd(bool read) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (read) {
    --m_readers;
  } else {
    --m_writers;
  }
  updateSignalsLocked();
}

std::size_t MessageQueue::waiting() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages.size();
}

std::size_t MessageQueue::readers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_readers;
}

std::size_t MessageQueue::writers() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_writers;
}

}  // namespace plat::kernel
