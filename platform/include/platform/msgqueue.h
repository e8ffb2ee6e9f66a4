#pragma once
// Point-to-point message queues.
#include "platform/kernel.h"

constexpr DWORD MSGQUEUE_NOPRECOMMIT = 1;
constexpr DWORD MSGQUEUE_ALLOW_BROKEN = 2;
constexpr DWORD MSGQUEUE_MSGALERT = 1;

struct MSGQUEUEOPTIONS {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMaxMessages;  // 0: no limit
  DWORD cbMaxMessage;
  BOOL bReadAccess;
};
typedef MSGQUEUEOPTIONS* LPMSGQUEUEOPTIONS;
static_assert(sizeof(MSGQUEUEOPTIONS) == 20, "MSGQUEUEOPTIONS is 20 bytes");

// A new queue end (read or write as bReadAccess says), or null with the last error set
// (ERROR_INVALID_PARAMETER for missing options, a dwSize below 20, unknown flags or a cbMaxMessage of 0).
// Named queues are shared by name within the process (the last error is then ERROR_ALREADY_EXISTS when it
// existed, and the first creator's limits hold); an unnamed queue has one end until OpenMsgQueue.
// A read end is signalled exactly while the queue holds a message; a write end while a write would not wait.
HANDLE CreateMsgQueue(LPCWSTR name, LPMSGQUEUEOPTIONS options);
// A new end of the queue that sourceQueue belongs to, read or write as options->bReadAccess says, or null with
// the last error set. Every queue lives in this one process, so sourceProcess is not looked at.
HANDLE OpenMsgQueue(HANDLE sourceProcess, HANDLE sourceQueue, LPMSGQUEUEOPTIONS options);
// Takes the oldest message whole. An empty queue waits up to timeout ms, then fails with ERROR_TIMEOUT.
// A message longer than bufferSize fails with ERROR_INSUFFICIENT_BUFFER, stays first in the queue, and
// *bytesRead tells its length. *flags (may be null) gets the flags the message was written with.
BOOL ReadMsgQueue(HANDLE queue, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, DWORD timeout, DWORD* flags);
// Appends one message (0 bytes allowed). Longer than cbMaxMessage: ERROR_INSUFFICIENT_BUFFER. A full queue
// waits up to timeout ms for room, then fails with ERROR_TIMEOUT. With no read end left it fails with
// ERROR_PIPE_NOT_CONNECTED (unless MSGQUEUE_ALLOW_BROKEN), since nobody could ever read the message.
BOOL WriteMsgQueue(HANDLE queue, LPVOID buffer, DWORD dataSize, DWORD timeout, DWORD flags);
// FALSE with ERROR_INVALID_HANDLE for a null or unknown handle.
BOOL CloseMsgQueue(HANDLE queue);

struct MSGQUEUEINFO {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwMaxMessages;
  DWORD cbMaxMessage;
  DWORD dwCurrentMessages;
  DWORD dwMaxQueueMessages;  // the most that ever waited at once; not kept here, always 0
  WORD wNumReaders;
  WORD wNumWriters;
};
typedef MSGQUEUEINFO* LPMSGQUEUEINFO;
static_assert(sizeof(MSGQUEUEINFO) == 28, "MSGQUEUEINFO is 28 bytes");

// Fills info (whose dwSize must be at least 28) with the queue's limits and how many messages wait now;
// FALSE with ERROR_INVALID_HANDLE for a handle that is not a queue, ERROR_INVALID_PARAMETER for info.
BOOL GetMsgQueueInfo(HANDLE queue, LPMSGQUEUEINFO info);
