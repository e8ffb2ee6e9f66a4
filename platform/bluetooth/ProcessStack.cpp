#include "ProcessStack.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "BackendRegistry.h"
#include "ChoiceReport.h"
#include "CreationWait.h"
#include "ProcessSlot.h"

namespace plat::bluetooth {

namespace {

std::mutex g_mutex;
std::atomic<Stack*> g_stack{nullptr};
bool g_exitHandlerRegistered = false;

// The thread making the stack's backend (guarded by g_mutex), and whether it is done (by g_makerMutex).
std::thread* g_maker = nullptr;
std::mutex g_makerMutex;
std::condition_variable g_makerChanged;
bool g_makerDone = false;

void makeBackendFor(Stack* stack) {
  BackendChoice choice = backends::chooseFromEnvironment(kBackendArea, backendRegistry());
  std::string note;
  reportChoice(choice, note);
  stack->attach(std::move(choice.backend), std::move(note));
  std::lock_guard<std::mutex> lock(g_makerMutex);
  g_makerDone = true;
  g_makerChanged.notify_all();
}

// The stack itself is never deleted: a thread that outlives main may still call the platform while the
// process exits. Only its backend goes, here, so that no backend thread is still running (and reporting)
// while the run time tears down the process. A backend still being made is told to give up, and waited
// for only briefly: a leaving process has no use for a radio that does not answer.
void stopBackendAtExit() {
  creation::abandon();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    slot::letGoOfMakerLocked(std::chrono::steady_clock::now() + kExitWait);
  }
  if (Stack* stack = g_stack.load()) {
    stack->shutdown();
  }
}

Stack* beginLocked(bool windowProgram) {
  // Made here, before the exit handler is registered, so that the registry outlives it.
  backendRegistry();
  slot::registerExitHandlerLocked();
  auto* stack = new Stack(Stack::Pending{std::chrono::steady_clock::now() + kCreationBudget, windowProgram});
  g_stack.store(stack, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(g_makerMutex);
    g_makerDone = false;
  }
  g_maker = new std::thread([stack] { makeBackendFor(stack); });
  return stack;
}

}  // namespace

namespace slot {

std::mutex& mutex() { return g_mutex; }

std::atomic<Stack*>& stack() { return g_stack; }

void letGoOfMakerLocked(std::chrono::steady_clock::time_point deadline) {
  if (g_maker == nullptr) {
    return;
  }
  bool done = deadline == std::chrono::steady_clock::time_point::max();
  if (!done) {
    std::unique_lock<std::mutex> lock(g_makerMutex);
    done = g_makerChanged.wait_until(lock, deadline, [] { return g_makerDone; });
  }
  if (done) {
    g_maker->join();
  } else {
    g_maker->detach();
  }
  delete g_maker;
  g_maker = nullptr;
}

void registerExitHandlerLocked() {
  if (!g_exitHandlerRegistered) {
    g_exitHandlerRegistered = true;
    std::atexit(stopBackendAtExit);
  }
}

}  // namespace slot

void startProcessStack() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_stack.load(std::memory_order_relaxed) == nullptr) {
    beginLocked(true);
  }
}

Stack& processStack() {
  if (Stack* stack = g_stack.load(std::memory_order_acquire)) {
    return *stack;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  Stack* stack = g_stack.load(std::memory_order_relaxed);
  return stack != nullptr ? *stack : *beginLocked(false);
}

}  // namespace plat::bluetooth
