#pragma once
// An addition of this platform, for its command-line tool (the device has no such call): the cause of a
// failure in Linux's own terms, for a user who reads them as rfkill and bluetoothctl give them.
#include "platform/types.h"

// The errno name ("ENOSPC") or the D-Bus error name ("org.bluez.Error.Busy") behind the latest failure of
// a Bluetooth call that gave `error`; "" when none is known (the platform found the failure itself, or the
// latest failure gave another code). The text stays valid on this thread until the next call.
const char* GetErrorCauseName(DWORD error);
