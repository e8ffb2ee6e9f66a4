#pragma once
// The simulated radio with a gate between it and the stack: while the gate holds, the radio's power
// changes wait before becoming stack events, so a test can look at the dialog between a switch and its
// report. Every mode the stack asks for is recorded.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bluetooth/Backend.h"

namespace radiolet::test {

class RadioGate {
 public:
  // Power changes from now on wait until release().
  void hold();
  // Lets the waiting changes through, in order, and those after them at once.
  void release();
  // Non-zero: from now on every switch fails with this error and leaves the radio as it is (it is still
  // recorded); 0: switches reach the radio again.
  void failSwitches(int error);

  // The modes asked for with BthSetMode so far.
  std::vector<DWORD> setCalls();
  // True once at least n modes have been asked for; false at the deadline.
  bool waitForSetCalls(std::size_t n);
  // True once the last power change that reached the gate (held or not) is `on`; false at the deadline.
  bool waitForPower(bool on);

 private:
  friend class GatedRadio;
  void started(plat::bluetooth::Backend::PowerListener listener);
  void power(bool on);
  // Records the switch; the error it is to fail with, or 0 to pass it on.
  int setCalled(DWORD mode);

  std::mutex m_mutex;
  std::condition_variable m_changed;
  plat::bluetooth::Backend::PowerListener m_listener;
  bool m_holding = false;
  std::vector<bool> m_held;
  std::optional<bool> m_lastPower;
  std::vector<DWORD> m_setCalls;
  int m_switchError = 0;
};

class GatedRadio : public plat::bluetooth::Backend {
 public:
  GatedRadio(std::unique_ptr<Backend> radio, std::shared_ptr<RadioGate> gate)
      : m_radio(std::move(radio)), m_gate(std::move(gate)) {}

  void start(PowerListener listener) override;
  int getMode(DWORD& mode) override { return m_radio->getMode(mode); }
  int setMode(DWORD mode) override;

 private:
  std::unique_ptr<Backend> m_radio;
  std::shared_ptr<RadioGate> m_gate;
};

}  // namespace radiolet::test
