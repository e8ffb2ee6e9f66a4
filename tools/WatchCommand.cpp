#include "WatchCommand.h"

#include <cstdio>

#include "CSignalEvent.h"
#include "SayFailure.h"
#include "StandardOutput.h"
#include "platform/bluetooth.h"
#include "platform/msgqueue.h"

int RunWatch(bool verbose) {
  // First, before the stack starts threads of its own: they inherit the blocked signals.
  CSignalEvent interrupted;
  if (interrupted.Event() == nullptr) {
    SayFailure("cannot create an event", GetLastError(), verbose);
    return 1;
  }

  MSGQUEUEOPTIONS options{};
  options.dwSize = sizeof(options);
  options.dwFlags = MSGQUEUE_NOPRECOMMIT;
  options.dwMaxMessages = 0;
  options.cbMaxMessage = sizeof(BTEVENT);
  options.bReadAccess = TRUE;
  HANDLE queue = CreateMsgQueue(nullptr, &options);
  if (queue == nullptr) {
    SayFailure("cannot create a message queue", GetLastError(), verbose);
    return 1;
  }
  // Read before registering: an edge between the two is still given to the new queue, so the lines end on
  // the radio's state. A radio that cannot be read now (BlueZ not started yet) reads as down, as the
  // window shows it, and is followed from there.
  DWORD mode = BTH_POWER_OFF;
  const bool up = BthGetMode(&mode) == 0 && mode != BTH_POWER_OFF;
  HANDLE notification = RequestBluetoothNotifications(BTE_CLASS_STACK, queue);
  if (notification == nullptr) {
    SayFailure("cannot watch the radio", GetLastError(), verbose);
    CloseMsgQueue(queue);
    return 1;
  }
  int exitCode = 0;
  if (!PrintLineNow(up ? "up" : "down")) {
    exitCode = 1;
  } else {
    std::fprintf(stderr, "radiolet-radio: watching the radio; Ctrl-C ends\n");
  }
  const HANDLE waitList[2] = {queue, interrupted.Event()};
  // The queue comes first, so events that arrived before the signal are still printed.
  while (exitCode == 0 && WaitForMultipleObjects(2, waitList, FALSE, INFINITE) == WAIT_OBJECT_0) {
    BTEVENT event{};
    DWORD bytesRead = 0;
    DWORD flags = 0;
    if (!ReadMsgQueue(queue, &event, sizeof(event), &bytesRead, 0, &flags) || bytesRead == 0) {
      continue;
    }
    const char* line = event.dwEventId == BTE_STACK_UP ? "up" : event.dwEventId == BTE_STACK_DOWN ? "down" : nullptr;
    if (line != nullptr && !PrintLineNow(line)) {
      // FinishOutput says why.
      exitCode = 1;
    }
  }
  if (exitCode == 0 && WaitForSingleObject(interrupted.Event(), 0) != WAIT_OBJECT_0) {
    SayFailure("waiting for the radio's events failed", GetLastError(), verbose);
    exitCode = 1;
  }
  // Notifications stop before the queue closes, so the stack never writes into a closed queue.
  StopBluetoothNotifications(notification);
  CloseMsgQueue(queue);
  return exitCode;
}
