#include "CBluetoothRadio.h"

#include "platform/bluetooth.h"

bool CBluetoothRadio::IsEnabled() {
  DWORD mode = 0;
  if (BthGetMode(&mode) != 0) {
    // The word is not looked at: a failing query may have written anything into it.
    return false;
  }
  return mode != BTH_POWER_OFF;
}

void CBluetoothRadio::Enable() {
  // Always discoverable, never merely connectable: switching on from the dialog makes the device visible.
  BthSetMode(BTH_DISCOVERABLE);
}

void CBluetoothRadio::Disable() { BthSetMode(BTH_POWER_OFF); }
