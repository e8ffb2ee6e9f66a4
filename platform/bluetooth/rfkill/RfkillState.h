#pragma once
// The soft and hard block of every Bluetooth rfkill device, kept from the device's records as devices
// are added, changed and removed. Records of other types, and operations a reader never gets, change
// nothing.
#include <cstdint>
#include <map>

#include "RfkillRecord.h"

namespace plat::bluetooth::rfkill {

struct Blocks {
  bool soft = false;
  bool hard = false;
};

class State {
 public:
  // Takes in one record; true when what is known of the Bluetooth devices changed.
  bool apply(const Record& record);
  // Forgets every device (the rfkill device itself went away).
  void clear() { m_devices.clear(); }

  // Some Bluetooth device is hard-blocked (a switch or key that software cannot lift).
  bool anyHardBlocked() const;
  // Some Bluetooth device is soft-blocked.
  bool anySoftBlocked() const;
  // The Bluetooth devices by index.
  const std::map<std::uint32_t, Blocks>& devices() const { return m_devices; }

 private:
  std::map<std::uint32_t, Blocks> m_devices;
};

}  // namespace plat::bluetooth::rfkill
