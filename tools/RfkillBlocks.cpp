#include "RfkillBlocks.h"

#include <cstdlib>
#include <cstring>

#include "bluetooth/rfkill/RfkillDevice.h"

namespace {

// Only the simulated radio is ever taken by name alone (the machine's is the default), and it has no rfkill.
bool simulatedRadio() {
  const char* named = std::getenv("RADIOLET_RADIO");
  return named != nullptr && std::strcmp(named, "sim") == 0;
}

}  // namespace

namespace rfkill = plat::bluetooth::rfkill;

CRfkillBlocks::CRfkillBlocks() {
  if (!simulatedRadio()) {
    m_device = std::make_unique<rfkill::Device>(rfkill::Device::defaultPath());
  }
}

CRfkillBlocks::~CRfkillBlocks() = default;

std::string CRfkillBlocks::Line() {
  if (!m_device) {
    return {};
  }
  // What changed since the open as well: the state now, beside the mode just read.
  m_device->readWaiting();
  const bool soft = m_device->state().anySoftBlocked();
  const bool hard = m_device->state().anyHardBlocked();
  if (!soft && !hard) {
    return {};
  }
  return std::string("blocked: ") + (soft && hard ? "soft, hard" : soft ? "soft" : "hard");
}
