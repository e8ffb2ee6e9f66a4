#pragma once
// What tests can change in the stack's behaviour (see Testing.h); inert unless a test sets it.
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/types.h"

namespace plat::bluetooth {

class Hooks {
 public:
  using StopObserver = std::function<void(HANDLE notification, HANDLE queue)>;

  // Non-zero: every request for notifications fails with this error.
  std::atomic<DWORD> requestFailure{0};

  void setStopObserver(StopObserver observer);
  // Tells the observer, if any, that a stop was asked for (queue null when the handle was unknown).
  void notifyStop(HANDLE notification, HANDLE queue);

 private:
  std::mutex m_mutex;
  StopObserver m_stopObserver;
};

// The process's hooks; usable at any time, never destroyed.
Hooks& hooks();

}  // namespace plat::bluetooth
