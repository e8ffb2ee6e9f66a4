/*
 * Gives a test its own message queue, by default registered with the process's stack. Setup and
 * read failures become test failures. Reading is one timed step, which draining repeats without
 * waiting.
 */
#include "EventQueue.h"

#include <gtest/gtest.h>

#include "platform/bluetooth.h"
#include "platform/msgqueue.h"

namespace radiolet::test {

EventQueue::EventQueue(DWORD maxMessages, bool registered) {
  MSGQUEUEOPTIONS options{};
  options.dwSize = sizeof(options);
  options.dwFlags = MSGQUEUE_NOPRECOMMIT;
  options.dwMaxMessages = maxMessages;
  options.cbMaxMessage = sizeof(BTEVENT);
  options.bReadAccess = TRUE;
  m_queue = CreateMsgQueue(nullptr, &options);
  if (m_queue == nullptr) {
    ADD_FAILURE() << "CreateMsgQueue failed: " << GetLastError();
    return;
  }
  if (registered) {
    m_notification = RequestBluetoothNotifications(BTE_CLASS_STACK, m_queue);
    if (m_notification == nullptr) {
      ADD_FAILURE() << "RequestBluetoothNotifications failed: " << GetLastError();
    }
  }
}

EventQueue::~EventQueue() {
  stop();
  if (m_queue != nullptr) {
    CloseMsgQueue(m_queue);
  }
}

bool EventQueue::stop() {
  if (m_notification == nullptr) {
    return false;
  }
  const bool known = StopBluetoothNotifications(m_notification) != FALSE;
  // Cleared whatever the answer, so a second stop, the destructor's included, returns false
  // without calling the stack.
  m_notification = nullptr;
  return known;
}

std::optional<DWORD> EventQueue::next(DWORD timeoutMs) {
  // A timeout is the normal empty answer; after a successful wait, the read below need not wait,
  // and its failure fails the test.
  if (WaitForSingleObject(m_queue, timeoutMs) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  BTEVENT event{};
  DWORD bytesRead = 0;
  DWORD flags = 0;
  if (!ReadMsgQueue(m_queue, &event, sizeof(event), &bytesRead, 0, &flags)) {
    ADD_FAILURE() << "ReadMsgQueue failed: " << GetLastError();
    return std::nullopt;
  }
  EXPECT_EQ(bytesRead, sizeof(BTEVENT)) << "a stack event is one whole record";
  return event.dwEventId;
}

std::vector<DWORD> EventQueue::drain() {
  std::vector<DWORD> ids;
  // Tests presence, not value: an id of 0 would not end the loop.
  while (std::optional<DWORD> id = next(0)) {
    ids.push_back(*id);
  }
  return ids;
}

}  // namespace radiolet::test
