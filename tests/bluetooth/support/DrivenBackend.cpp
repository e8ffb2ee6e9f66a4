/*
 * Plays a radio backend from one mutex-guarded state shared with the test. Starting stores the
 * listener and hands it the initial power state; later reports reach the same listener. Mode calls
 * answer from that state.
 */
#include "DrivenBackend.h"

#include "bluetooth/testing/Testing.h"

namespace radiolet::test {

void DrivenBackend::State::report(bool on) {
  PowerListener copy;
  {
    std::lock_guard<std::mutex> lock(mutex);
    copy = listener;
  }
  // Called unlocked: a listener that came back into getMode or setMode would otherwise deadlock on
  // this non-recursive mutex.
  copy(on);
}

DrivenBackend::~DrivenBackend() {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->destroyed = true;
  m_state->listener = nullptr;
}

void DrivenBackend::start(PowerListener listener) {
  bool initial;
  {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->listener = listener;
    initial = m_state->initialOn;
  }
  listener(initial);
}

int DrivenBackend::getMode(DWORD& mode) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  if (m_state->getResult == 0) {
    mode = m_state->mode;
  } else {
    // A failing backend may still scribble on the word; callers must not look at it.
    mode = 2;
  }
  return m_state->getResult;
}

int DrivenBackend::setMode(DWORD mode) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Recorded before the result is looked at, so failing calls count too; the mode changes only on
  // result 0.
  m_state->setCalls.push_back(mode);
  if (m_state->setResult == 0) {
    m_state->mode = mode;
  }
  return m_state->setResult;
}

std::shared_ptr<DrivenBackend::State> useDrivenBackend(bool initialOn, DWORD mode) {
  auto state = std::make_shared<DrivenBackend::State>();
  state->initialOn = initialOn;
  state->mode = mode;
  plat::bluetooth::testing::useBackend(std::make_unique<DrivenBackend>(state));
  return state;
}

}  // namespace radiolet::test
