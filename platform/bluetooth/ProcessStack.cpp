#include "ProcessStack.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "BackendRegistry.h"
#include "ChoiceReport.h"

namespace plat::bluetooth {

namespace {

std::mutex g_mutex;
std::atomic<Stack*> g_stack{nullptr};
bool g_exitHandlerRegistered = false;

// The stack being made at process start, on a thread of its own; guarded by g_mutex. The thread leaves
// its result in g_madeEarly and what the choice had to say in g_earlyNote, both read only after joining it.
std::thread* g_maker = nullptr;
Stack* g_madeEarly = nullptr;
std::string* g_earlyNote = nullptr;

// The stack on the backend chosen now; what the choice has to say is added to note.
Stack* makeStack(std::string& note) {
  BackendChoice choice = backends::chooseFromEnvironment(kBackendArea, backendRegistry());
  reportChoice(choice, note);
  return new Stack(std::move(choice.backend));
}

void tell(const std::string& note) {
  std::fputs(note.c_str(), stderr);
  std::fflush(stderr);
}

// Waits for the stack begun at process start and publishes it; says now what its choice had to say, so
// the line comes when the radio is first used, as it does for a stack made on first use.
void finishEarlyStackLocked(bool say) {
  if (g_maker == nullptr) {
    return;
  }
  g_maker->join();
  delete g_maker;
  g_maker = nullptr;
  if (say) {
    tell(*g_earlyNote);
  }
  delete g_earlyNote;
  g_earlyNote = nullptr;
  g_stack.store(g_madeEarly, std::memory_order_release);
  g_madeEarly = nullptr;
}

// The stack itself is never deleted: a thread that outlives main may still call the platform while the
// process exits. Only its backend goes, here, so that no backend thread is still running (and reporting)
// while the run time tears down the process. A stack still being made is waited for first.
void stopBackendAtExit() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    finishEarlyStackLocked(false);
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

}  // namespace

void startProcessStack() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_stack.load(std::memory_order_relaxed) != nullptr || g_maker != nullptr) {
    return;
  }
  // Made here, before the exit handler is registered, so that the registry outlives it.
  backendRegistry();
  registerExitHandlerLocked();
  g_earlyNote = new std::string;
  g_maker = new std::thread([] { g_madeEarly = makeStack(*g_earlyNote); });
}

Stack& processStack() {
  if (Stack* stack = g_stack.load(std::memory_order_acquire)) {
    return *stack;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  finishEarlyStackLocked(true);
  Stack* stack = g_stack.load(std::memory_order_relaxed);
  if (stack == nullptr) {
    std::string note;
    stack = makeStack(note);
    tell(note);
    registerExitHandlerLocked();
    g_stack.store(stack, std::memory_order_release);
  }
  return *stack;
}

void replaceProcessStack(std::unique_ptr<Backend> backend) {
  std::lock_guard<std::mutex> lock(g_mutex);
  finishEarlyStackLocked(false);
  delete g_stack.exchange(nullptr);
  g_stack.store(new Stack(std::move(backend)), std::memory_order_release);
  registerExitHandlerLocked();
}

}  // namespace plat::bluetooth
