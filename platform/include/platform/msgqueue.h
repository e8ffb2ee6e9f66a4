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

// A new queue end (read or write as bReadAccess says), or null with the last error set.
// Named queues are shared by name within the process; an unnamed queue has one end until OpenMsgQueue.
HANDLE CreateMsgQueue(LPCWSTR name, LPMSGQUEUEOPTIONS options);
// The other end of the queue that sourceQueue belongs to, as options->bReadAccess says.
HANDLE OpenMsgQueue(HANDLE sourceProcess, HANDLE sourceQueue, LPMSGQUEUEOPTIONS options);
BOOL ReadMsgQueue(HANDLE queue, LPVOID buffer, DWORD bufferSize, LPDWORD bytesRead, DWORD timeout, DWORD* flags);
BOOL WriteMsgQueue(HANDLE queue, LPVOID buffer, DWORD dataSize, DWORD timeout, DWORD flags);
// FALSE with ERROR_INVALID_HANDLE for a null or unknown handle.
BOOL CloseMsgQueue(HANDLE queue);
