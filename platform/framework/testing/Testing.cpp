/*
 * Holds the state behind the test hooks: a count of pending init failures and one optional
 * callback. The testing functions set it; the faults::hook functions use up a failure or run the
 * callback.
 */
#include "Testing.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "framework/Faults.h"

namespace plat::framework {
namespace {
std::atomic<unsigned> pendingModuleInitFailures{0};

std::mutex hookMutex;
std::shared_ptr<const std::function<void()>> creationHook;
}  // namespace

void testing::failNextModuleInit(unsigned count) {
  if (count == 0) {
    pendingModuleInitFailures = 0;
  } else {
    pendingModuleInitFailures += count;
  }
}

bool faults::hook::takeModuleInitFailure() {
  unsigned pending = pendingModuleInitFailures.load();
  while (pending > 0) {
    // A failed exchange reloads pending, so racing threads never take the same failure or count
    // below zero.
    if (pendingModuleInitFailures.compare_exchange_weak(pending, pending - 1)) {
      return true;
    }
  }
  return false;
}

void testing::onCreationRecorded(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(hookMutex);
  // Shared ownership lets a call already running keep its function while another thread replaces
  // the hook.
  creationHook = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void faults::hook::creationRecorded() {
  std::shared_ptr<const std::function<void()>> hook;
  {
    std::lock_guard<std::mutex> lock(hookMutex);
    hook = creationHook;
  }
  // Run outside the lock: the hook may wait for another thread that passes here too.
  if (hook) {
    (*hook)();
  }
}

}  // namespace plat::framework
