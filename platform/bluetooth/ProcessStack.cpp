#include "ProcessStack.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "BackendChoice.h"
#include "BackendRegistry.h"

namespace plat::bluetooth {

namespace {

std::mutex g_mutex;
std::atomic<Stack*> g_stack{nullptr};
bool g_exitHandlerRegistered = false;

// The stack itself is never deleted: a thread that outlives main may still call the platform while the
// process exits. Only its backend goes, here, so that no backend thread is still running (and reporting)
// while the run time tears down the process.
void stopBackendAtExit() {
  if (Stack* stack = g_stack.load()) {
    stack->shutdown();
  }
}

void registerExitHandlerLocked() {
  if (!g_exitHandlerRegistered) {
    g_exitHandlerRegistered = true;
    std::atexit(stopBackendAtExit);
  }
}

}  // namespace

Stack& processStack() {
  if (Stack* stack = g_stack.load(std::memory_order_acquire)) {
    return *stack;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Stack* stack = g_stack.load(std::memory_order_relaxed);
  if (stack == nullptr) {
    stack = new Stack(chooseBackend(std::getenv("RADIOLET_RADIO"), registeredBackends(), std::cerr));
    registerExitHandlerLocked();
    g_stack.store(stack, std::memory_order_release);
  }
  return *stack;
}

void replaceProcessStack(std::unique_ptr<Backend> backend) {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_stack.exchange(nullptr);
  g_stack.store(new Stack(std::move(backend)), std::memory_order_release);
  registerExitHandlerLocked();
}

}  // namespace plat::bluetooth
