#include "Testing.h"

#include <errno.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "Hooks.h"
#include "bluetooth/Faults.h"
#include "bluetooth/ProcessSlot.h"
#include "bluetooth/ProcessStack.h"
#include "bluetooth/backends/sim/SimBackend.h"

namespace plat::bluetooth::testing {

void useBackend(std::unique_ptr<Backend> backend) {
  std::lock_guard<std::mutex> lock(slot::mutex());
  // The stack being made must be there before it goes: its backend would be attached to a deleted stack.
  slot::letGoOfMakerLocked(std::chrono::steady_clock::time_point::max());
  delete slot::stack().exchange(nullptr);
  // Made as the process's own is, the backend attached at once (null: a stack without a radio).
  auto* stack = new Stack(Stack::Pending{std::chrono::steady_clock::now(), false});
  stack->attach(std::move(backend), {});
  slot::stack().store(stack, std::memory_order_release);
  slot::registerExitHandlerLocked();
}

std::unique_ptr<Backend> simBackendIn(const char* dir) {
  std::string why;
  std::unique_ptr<Backend> backend = sim::SimBackend::create(dir, why);
  if (!backend) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  }
  return backend;
}

std::size_t writeToRegisteredQueues(const void* data, DWORD size) {
  return processStack().notifications().write(data, size);
}

std::size_t registeredQueueCount() { return processStack().notifications().size(); }

void failNotificationRequests(DWORD error) { hooks().requestFailure.store(error); }

}  // namespace plat::bluetooth::testing

namespace plat::bluetooth {

DWORD faults::hook::requestFailure() { return hooks().requestFailure.load(); }

void faults::hook::stopAsked(HANDLE notification, HANDLE queue) { hooks().notifyStop(notification, queue); }

}  // namespace plat::bluetooth

namespace plat::bluetooth::testing {

void observeStops(std::function<void(HANDLE notification, HANDLE queue)> observer) {
  hooks().setStopObserver(std::move(observer));
}

}  // namespace plat::bluetooth::testing
