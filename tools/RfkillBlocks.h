#pragma once
// What the kernel's rfkill says of the Bluetooth devices, for radiolet-radio status: a radio that reads
// off may be held off by a block, and the user needs to know which kind (a hardware one no command lifts).
#include <memory>
#include <string>

namespace plat::bluetooth::rfkill {
class Device;
}

class CRfkillBlocks {
 public:
  // Opens the rfkill device, unless the radio is the simulated one, which no rfkill block touches. Made
  // before the radio is read, so the records the device gives at open have come by the time Line() asks.
  CRfkillBlocks();
  ~CRfkillBlocks();
  CRfkillBlocks(const CRfkillBlocks&) = delete;
  CRfkillBlocks& operator=(const CRfkillBlocks&) = delete;

  // "blocked: soft", "blocked: hard", "blocked: soft, hard", or empty: no Bluetooth device is blocked, or
  // rfkill could not be read here (no device, or one this user may not read), or the radio is simulated.
  std::string Line();

 private:
  std::unique_ptr<plat::bluetooth::rfkill::Device> m_device;
};
