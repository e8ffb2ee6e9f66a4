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

// With g_mutex held: waits for the maker at most until the deadline; joined when it is done, else left
// to end on its own (the stack it will attach to is never deleted while the process runs).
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

// The stack itself is never deleted: a thread that outlives main may still call the platform while the
// process exits. Only its backend goes, here, so that no backend thread is still running (and reporting)
// while the run time tears down the process. A backend still being made is told to give up, and waited
// for only briefly: a leaving process has no use for a radio that does not answer.
void stopBackendAtExit() {
  creation::abandon();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    letGoOfMakerLocked(std::chrono::steady_clock::now() + kExitWait);
  }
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

Stack* beginLocked(bool windowProgram) {
  // Made here, before the exit handler is registered, so that the registry outlives it.
  backendRegistry();
  registerExitHandlerLocked();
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

void replaceProcessStack(std::unique_ptr<Backend> backend) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A test that replaces the stack waits for the one being made: it must not attach to a deleted stack.
  letGoOfMakerLocked(std::chrono::steady_clock::time_point::max());
  delete g_stack.exchange(nullptr);
  g_stack.store(new Stack(std::move(backend)), std::memory_order_release);
  registerExitHandlerLocked();
}

}  // namespace plat::bluetooth
