#include "RadioStateMonitor.h"

#include <boost/bind/bind.hpp>
#include <cstring>

#include "platform/bluetooth.h"
#include "platform/msgqueue.h"

CRadioStateMonitor::CRadioStateMonitor() : m_stopEvent(CreateEventW(NULL, TRUE, FALSE, NULL), CloseHandle) {}

CRadioStateMonitor::~CRadioStateMonitor() {
  m_callback.clear();
  m_thread.reset();
  // m_stopEvent goes last, as a member.
}

void CRadioStateMonitor::Start(RadioStateCallback callback) {
  // Written before the thread is created: the creation orders this write before the worker's reads.
  m_callback = callback;
  EventModify(m_stopEvent.get(), EVENT_RESET);
  // The previous worker, if any, has ended (Stop came first); releasing it closes its thread handle.
  m_thread.reset(new CWorkerThread(boost::bind(&CRadioStateMonitor::Run, this)));
}

void CRadioStateMonitor::Stop() {
  EventModify(m_stopEvent.get(), EVENT_SET);
  if (m_thread) {
    m_thread->Wait(INFINITE);
  }
}

void CRadioStateMonitor::Run() {
  MSGQUEUEOPTIONS options;
  std::memset(&options, 0, sizeof(options));
  options.dwSize = sizeof(MSGQUEUEOPTIONS);
  options.dwFlags = MSGQUEUE_NOPRECOMMIT;
  options.dwMaxMessages = 0;
  options.cbMaxMessage = sizeof(BTEVENT);
  options.bReadAccess = TRUE;

  // Declared first, released last: the queue is closed only after the notifications have stopped.
  HandlePtr queue(CreateMsgQueue(NULL, &options), CloseMsgQueue);
  if (queue.get() == NULL) {
    return;
  }
  HandlePtr notification(RequestBluetoothNotifications(BTE_CLASS_STACK, queue.get()), StopBluetoothNotifications);

  // The queue comes first: while it holds a message the wait reports it, even with the stop event set,
  // so events already queued are all reported before the worker leaves.
  HANDLE waitList[2] = {queue.get(), m_stopEvent.get()};
  while (WaitForMultipleObjects(2, waitList, FALSE, INFINITE) == WAIT_OBJECT_0) {
    if (WaitForSingleObject(waitList[1], 0) == WAIT_OBJECT_0) {
      // Stopping while events keep coming would never let the queue run dry, and Stop would wait for
      // ever: what is queued at this moment is read, and nothing that comes after it.
      ReportQueued(queue.get());
      break;
    }
    ReportOneEvent(queue.get());
  }
  // The notifications stop here, as the handles go in reverse order: before the queue closes.
}

void CRadioStateMonitor::ReportQueued(HANDLE queue) {
  MSGQUEUEINFO info;
  std::memset(&info, 0, sizeof(info));
  info.dwSize = sizeof(MSGQUEUEINFO);
  if (!GetMsgQueueInfo(queue, &info)) {
    return;
  }
  for (DWORD i = 0; i < info.dwCurrentMessages && ReportOneEvent(queue); ++i) {
  }
}

bool CRadioStateMonitor::ReportOneEvent(HANDLE queue) {
  // On the stack and cleared for every read: nothing is allocated per event.
  BTEVENT event;
  std::memset(&event, 0, sizeof(event));
  DWORD bytesRead = 0;
  DWORD flags = 0;
  // Time-out 0: the wait has just reported a waiting message, or the queue is being drained.
  if (!ReadMsgQueue(queue, &event, sizeof(event), &bytesRead, 0, &flags)) {
    return false;
  }
  if (bytesRead > 0) {
    m_callback(event.dwEventId == BTE_STACK_UP);
  }
  return true;
}
