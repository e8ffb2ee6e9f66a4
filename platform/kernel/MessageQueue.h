#pragma once
// The body of a point-to-point queue, shared by all of its ends: whole messages in order, an optional
// limit on how many wait, and two signals that waits poll (a message waits; a write would not wait).
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "Signal.h"
#include "platform/types.h"

namespace plat::kernel {

class MessageQueue {
 public:
  // maxMessages 0: no limit. Throws std::system_error when no eventfd can be made.
  MessageQueue(DWORD maxMessages, DWORD maxMessageSize, DWORD flags);

  // ERROR_SUCCESS, ERROR_INSUFFICIENT_BUFFER (longer than the largest message), ERROR_TIMEOUT (still full
  // at the deadline), ERROR_PIPE_NOT_CONNECTED (no read end, broken queues not allowed) or
  // ERROR_NOT_ENOUGH_MEMORY.
  DWORD write(const void* data, DWORD size, DWORD milliseconds, DWORD flags);
  // ERROR_SUCCESS (bytesRead and flags tell the message taken), ERROR_TIMEOUT (still empty at the
  // deadline) or ERROR_INSUFFICIENT_BUFFER (the first message stays; bytesRead tells its length).
  DWORD read(void* buffer, DWORD size, DWORD& bytesRead, DWORD milliseconds, DWORD& flags);

  // Whether a message waits now; no system call.
  bool hasMessage() const;
  // Readable exactly while a message waits.
  int messageFd() const { return m_hasMessage.fd(); }
  // Readable exactly while a write would not have to wait.
  int roomFd() const { return m_hasRoom.fd(); }

  // How many messages wait now.
  std::size_t waiting();
  // The ends of each kind now attached.
  std::size_t readers();
  std::size_t writers();

  DWORD maxMessageSize() const { return m_maxMessageSize; }
  DWORD maxMessages() const { return m_maxMessages; }
  DWORD flags() const { return m_flags; }

  // The ends count their kind, so a write can tell that nobody is left to read.
  void attachEnd(bool read);
  void detachEnd(bool read);

 private:
  struct Message {
    std::vector<unsigned char> bytes;
    DWORD flags;
  };

  bool fullLocked() const { return m_maxMessages != 0 && m_messages.size() >= m_maxMessages; }
  bool brokenLocked() const;
  void updateSignalsLocked();

  const DWORD m_maxMessages;
  const DWORD m_maxMessageSize;
  const DWORD m_flags;
  mutable std::mutex m_mutex;
  std::deque<Message> m_messages;
  std::size_t m_readers = 0;
  std::size_t m_writers = 0;
  // The states last given to the signals, so that only a change costs a system call.
  bool m_messageRaised = false;
  bool m_roomRaised = true;
  Signal m_hasMessage{false};
  Signal m_hasRoom{true};
};

}  // namespace plat::kernel
