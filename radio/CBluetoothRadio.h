#pragma once
// The program's one way to read and switch the Bluetooth radio's mode.

class CBluetoothRadio {
 public:
  // True when the radio is on (connectable or discoverable); a failed query reads as off.
  bool IsEnabled();
  // Switches the radio on, discoverable; the outcome is not examined (the stack's event tells it).
  void Enable();
  // Switches the radio off; the outcome is not examined.
  void Disable();
};
