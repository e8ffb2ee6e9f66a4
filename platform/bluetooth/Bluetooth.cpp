// The platform's Bluetooth calls, on the process's stack.
#include "platform/bluetooth.h"

#include "ProcessStack.h"
#include "kernel/ErrorCause.h"

using plat::bluetooth::processStack;

int BthGetMode(DWORD* mode) {
  // A cause noted before this call belongs to an earlier failure.
  plat::kernel::clearErrorCause();
  if (mode == nullptr) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  return processStack().getMode(*mode);
}

int BthSetMode(DWORD mode) {
  plat::kernel::clearErrorCause();
  return processStack().setMode(mode);
}

HANDLE RequestBluetoothNotifications(DWORD eventClass, HANDLE queue) {
  return processStack().requestNotifications(eventClass, queue);
}

BOOL StopBluetoothNotifications(HANDLE notification) {
  return processStack().stopNotifications(notification) ? TRUE : FALSE;
}
