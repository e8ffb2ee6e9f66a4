#include "WorkerThread.h"

// Waits on the thread's handle; a zero timeout only polls it.
bool CWorkerThread::Wait(DWORD timeout) { return WaitForSingleObject(m_handle.get(), timeout) == WAIT_OBJECT_0; }
