#include "GatedRadio.h"

#include "Deadline.h"

namespace radiolet::test {

void RadioGate::hold() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holding = true;
}

void RadioGate::release() {
  // The lock stays held while the waiting changes go through, so a change arriving meanwhile cannot
  // overtake them.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_holding = false;
  for (bool on : m_held) {
    m_listener(on);
  }
  m_held.clear();
}

std::vector<DWORD> RadioGate::setCalls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_setCalls;
}

bool RadioGate::waitForSetCalls(std::size_t n) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, kDeadline, [&] { return m_setCalls.size() >= n; });
}

bool RadioGate::waitForPower(bool on) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, kDeadline, [&] { return m_lastPower == on; });
}

void RadioGate::started(plat::bluetooth::Backend::PowerListener listener) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_listener = std::move(listener);
}

void RadioGate::power(bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_lastPower = on;
  m_changed.notify_all();
  if (m_holding) {
    m_held.push_back(on);
  } else if (m_listener) {
    m_listener(on);
  }
}

void RadioGate::failSwitches(int error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_switchError = error;
}

int RadioGate::setCalled(DWORD mode) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_setCalls.push_back(mode);
  m_changed.notify_all();
  return m_switchError;
}

void GatedRadio::start(PowerListener listener) {
  m_gate->started(std::move(listener));
  std::shared_ptr<RadioGate> gate = m_gate;
  m_radio->start([gate](bool on) { gate->power(on); });
}

int GatedRadio::setMode(DWORD mode) {
  // Recorded before the radio acts on it, so a report of the change cannot come before the record.
  const int error = m_gate->setCalled(mode);
  return error != 0 ? error : m_radio->setMode(mode);
}

}  // namespace radiolet::test
