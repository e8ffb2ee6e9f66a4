#pragma once
// An event object: manual-reset (stays set until reset) or auto-reset (one wait takes the set state).
#include "Object.h"
#include "Signal.h"

namespace plat::kernel {

class Event : public Object {
 public:
  // Throws std::system_error when no eventfd can be made.
  Event(bool manualReset, bool initiallySet);

  void set() { m_signal.raise(); }
  void reset() { m_signal.clear(); }

  int waitFd() const override { return m_signal.fd(); }
  bool acquire() override {
    if (!m_manualReset) {
      return m_signal.take();
    }
    m_signal.observe();
    return true;
  }
  std::optional<bool> signalledNow() const override { return m_signal.raised(); }

 private:
  const bool m_manualReset;
  Signal m_signal;
};

}  // namespace plat::kernel
