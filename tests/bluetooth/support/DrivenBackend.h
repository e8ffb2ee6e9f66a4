#pragma once
// A backend that the test drives: it reports the power states the test gives it and answers mode calls
// with what the test sets, recording every BthSetMode. The stack under test is real.
#include <memory>
#include <mutex>
#include <vector>

#include "bluetooth/Backend.h"

namespace radiolet::test {

class DrivenBackend : public plat::bluetooth::Backend {
 public:
  // What the test and the backend share; it outlives the backend, which the stack owns and destroys.
  struct State {
    std::mutex mutex;
    bool initialOn = false;
    DWORD mode = 0;
    int getResult = 0;
    int setResult = 0;
    std::vector<DWORD> setCalls;
    bool destroyed = false;
    PowerListener listener;

    // Reports a power state to the stack, as a backend's thread would.
    void report(bool on);
  };

  explicit DrivenBackend(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  ~DrivenBackend() override;

  void start(PowerListener listener) override;
  int getMode(DWORD& mode) override;
  int setMode(DWORD mode) override;

 private:
  std::shared_ptr<State> m_state;
};

// Puts the process's stack on a new driven backend that starts in `initialOn`; the shared state.
std::shared_ptr<DrivenBackend::State> useDrivenBackend(bool initialOn, DWORD mode = 0);

}  // namespace radiolet::test
