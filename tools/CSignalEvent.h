#pragma once
// An event that Ctrl-C (SIGINT) or SIGTERM sets. A signal handler may do almost nothing safely, so no
// handler runs: both signals are blocked in every thread and one thread of this class takes them with
// sigwait and sets the event from ordinary code.
#include <signal.h>

#include <thread>

#include "platform/kernel.h"

class CSignalEvent {
 public:
  // Blocks SIGINT and SIGTERM for this thread and every thread it creates from now on, so make this
  // before any other thread exists. Creates the manual-reset event and the thread that sets it.
  CSignalEvent();
  // Ends the signal thread (waking it with a signal of its own if none came) and closes the event.
  ~CSignalEvent();
  CSignalEvent(const CSignalEvent&) = delete;
  CSignalEvent& operator=(const CSignalEvent&) = delete;

  // The event, signalled once a signal came; null when it could not be created.
  HANDLE Event() const { return m_event; }

 private:
  sigset_t m_signals;
  HANDLE m_event;
  std::thread m_thread;
};
