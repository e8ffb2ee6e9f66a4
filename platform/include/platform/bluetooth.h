#pragma once
// The Bluetooth stack: the radio's mode and stack event notifications.
#include "platform/kernel.h"

// Radio modes.
constexpr DWORD BTH_POWER_OFF = 0;
constexpr DWORD BTH_CONNECTABLE = 1;
constexpr DWORD BTH_DISCOVERABLE = 2;

// Stack event class and ids.
constexpr DWORD BTE_CLASS_STACK = 8;
constexpr DWORD BTE_STACK_UP = 400;
constexpr DWORD BTE_STACK_DOWN = 401;

struct BTEVENT {
  DWORD dwEventId;
  DWORD dwReserved;
  BYTE baEventData[64];
};
static_assert(sizeof(BTEVENT) == 72, "BTEVENT is 72 bytes");

// ERROR_SUCCESS with *mode set, or a platform error code (see the backend for which).
int BthGetMode(DWORD* mode);
// ERROR_SUCCESS once the radio is in the mode, or a platform error code.
int BthSetMode(DWORD mode);

// A notification handle; from then on one BTEVENT per stack event is written into the queue.
// Null with the last error set when the class is unknown or the queue is not a read end.
HANDLE RequestBluetoothNotifications(DWORD eventClass, HANDLE queue);
// FALSE with ERROR_INVALID_HANDLE for a null or unknown handle.
BOOL StopBluetoothNotifications(HANDLE notification);
