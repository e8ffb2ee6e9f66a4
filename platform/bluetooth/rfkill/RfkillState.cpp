#include "RfkillState.h"

namespace plat::bluetooth::rfkill {

bool State::apply(const Record& record) {
  switch (record.op) {
    case kOpAdd:
    case kOpChange: {
      if (record.type != kTypeBluetooth) {
        // An index is never reused for another type while the device lives, so this only ignores it.
        return false;
      }
      const Blocks blocks{record.soft, record.hard};
      auto it = m_devices.find(record.idx);
      if (it != m_devices.end() && it->second.soft == blocks.soft && it->second.hard == blocks.hard) {
        return false;
      }
      m_devices[record.idx] = blocks;
      return true;
    }
    case kOpDel:
      return m_devices.erase(record.idx) > 0;
    default:
      // Change-all is something one writes, never reads; anything newer is not ours to guess at.
      return false;
  }
}

bool State::anyHardBlocked() const {
  for (const auto& entry : m_devices) {
    if (entry.second.hard) {
      return true;
    }
  }
  return false;
}

bool State::anySoftBlocked() const {
  for (const auto& entry : m_devices) {
    if (entry.second.soft) {
      return true;
    }
  }
  return false;
}

}  // namespace plat::bluetooth::rfkill
