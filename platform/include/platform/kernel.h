#pragma once
// Kernel services: handles, events, threads, waits, the last error, modules.
#include "platform/types.h"

typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

// CreateThread flags. A suspended start is not offered; the stack size is always a minimum.
constexpr DWORD CREATE_SUSPENDED = 0x4;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x10000;

// EventModify function codes.
constexpr DWORD EVENT_PULSE = 1;
constexpr DWORD EVENT_RESET = 2;
constexpr DWORD EVENT_SET = 3;

// Drops one reference; FALSE with ERROR_INVALID_HANDLE for a null or unknown handle.
BOOL CloseHandle(HANDLE handle);

// The event's handle, or null with the last error set. A named event is shared by name within the
// process: the last error is then ERROR_ALREADY_EXISTS when it existed, else ERROR_SUCCESS.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
// EVENT_SET or EVENT_RESET; EVENT_PULSE is refused with ERROR_NOT_SUPPORTED because a pulse that
// only some waiters may see is not something callers can rely on.
BOOL EventModify(HANDLE event, DWORD function);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// The new thread's handle (signalled once the routine has returned), or null with the last error set.
// creationFlags may hold STACK_SIZE_PARAM_IS_A_RESERVATION only; anything else is ERROR_INVALID_PARAMETER.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
// *exitCode is STILL_ACTIVE while the thread runs, then the routine's result.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// A non-zero id, unique among the threads of the process, the same for a thread's whole life.
DWORD GetCurrentThreadId();

// WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (last error set).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// WAIT_OBJECT_0 + the lowest signalled index, WAIT_TIMEOUT or WAIT_FAILED (last error set). Wait-any only:
// waitAll is ERROR_INVALID_PARAMETER, as are a count of 0 or above MAXIMUM_WAIT_OBJECTS. A null, closed or
// unwaitable handle is ERROR_INVALID_HANDLE. A returning wait has taken the signal of an auto-reset event.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// The last error is per thread; a new thread starts with ERROR_SUCCESS.
void SetLastError(DWORD error);
DWORD GetLastError();

// The executable's own module for a null name; null (ERROR_MOD_NOT_FOUND) for any other.
HMODULE GetModuleHandleW(LPCWSTR moduleName);
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
