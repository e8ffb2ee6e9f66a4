// The platform's Bluetooth calls, on the process's stack.
#include "platform/bluetooth.h"

#include "ProcessStack.h"

using plat::bluetooth::processStack;

int BthGetMode(DWORD* mode) {
  if (mode == nullptr) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  return processStack().getMode(*mode);
}

int BthSetMode(DWORD mode) { return processStack().setMode(mode); }

HANDLE RequestBluetoothNotifications(DWORD eventClass, HANDLE queue) {
  return processStack().requestNotifications(eventClass, queue);
}

BOOL StopBluetoothNotifications(HANDLE notification) {
  return processStack().stopNotifications(notification) ? TRUE : FALSE;
}
