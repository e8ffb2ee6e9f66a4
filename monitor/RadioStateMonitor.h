#pragma once
// CRadioStateMonitor: watches the Bluetooth stack on a worker thread and reports each time it comes up or
// goes down to a RadioStateCallback, until it is told to stop.
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "HandlePtr.h"
#include "RadioStateCallback.h"
#include "WorkerThread.h"

class CRadioStateMonitor : private boost::noncopyable {
 public:
  // Creates the stop event (manual reset, not signalled); starts no thread.
  CRadioStateMonitor();
  // Releases the callback, the worker (closing its thread handle) and the stop event, in that order. It
  // neither stops nor waits for a worker: the owner calls Stop first.
  ~CRadioStateMonitor();

  // Keeps a copy of the callback, resets the stop event and starts a new worker running Run. Only while
  // no worker of an earlier Start runs: once after construction, or again after Stop.
  void Start(RadioStateCallback callback);
  // Sets the stop event and, when there is a worker, waits without limit for it to end. Events queued
  // when the worker sees the stop are still reported first, then its notifications stop, then its queue
  // closes.
  void Stop();

 private:
  // The worker thread's body: one queue and one notification request for the length of the run.
  void Run();
  // Reads one record from the queue without waiting and reports it when it is not empty; false when
  // nothing could be read.
  bool ReportOneEvent(HANDLE queue);
  // Reports the records queued at this moment, in order, and none that come after them.
  void ReportQueued(HANDLE queue);

  HandlePtr m_stopEvent;
  boost::shared_ptr<CWorkerThread> m_thread;
  RadioStateCallback m_callback;
};
