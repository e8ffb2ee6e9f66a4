/*
 * Lets tests make creation calls fail and run code when a wait is about to block. The testing
 * functions add to atomic counters, and each take hook removes one from its counter and reports
 * whether there was one to remove. The wait hook is a function kept under a mutex, and the handle
 * queries go straight to the handle table.
 */
#include "Testing.h"

#include <atomic>
#include <mutex>

#include "kernel/Faults.h"
#include "kernel/HandleTable.h"
#include "kernel/Thread.h"

namespace plat::kernel {

namespace {

std::atomic<unsigned> g_threadFailures{0};
std::atomic<unsigned> g_queueFailures{0};
std::atomic<unsigned> g_eventFailures{0};

// The hook sits behind a flag so that a wait without a hook pays one relaxed load.
std::atomic<bool> g_hasWaitHook{false};
std::mutex g_waitHookMutex;
std::function<void(DWORD)> g_waitHook;

bool takeOne(std::atomic<unsigned>& pending) {
  unsigned left = pending.load();
  // A failed exchange reloads left, so the loop retries with the current count and stops at zero:
  // with 1 pending and two racing callers, one gets true and the other false.
  while (left > 0 && !pending.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0;
}

}  // namespace

bool faults::hook::takeThreadFailure() { return takeOne(g_threadFailures); }
bool faults::hook::takeQueueFailure() { return takeOne(g_queueFailures); }
bool faults::hook::takeEventFailure() { return takeOne(g_eventFailures); }

void faults::hook::aboutToBlock() {
  if (!g_hasWaitHook.load(std::memory_order_relaxed)) {
    return;
  }
  std::function<void(DWORD)> hook;
  {
    std::lock_guard<std::mutex> lock(g_waitHookMutex);
    // Copied so that it runs outside the lock: a hook may call onWaitBlocks without deadlock, and
    // one just replaced may still run.
    hook = g_waitHook;
  }
  if (hook) {
    hook(currentThreadId());
  }
}

void testing::onWaitBlocks(std::function<void(DWORD threadId)> hook) {
  std::lock_guard<std::mutex> lock(g_waitHookMutex);
  // Tested before the move below, which leaves hook in an unspecified state.
  g_hasWaitHook.store(static_cast<bool>(hook));
  g_waitHook = std::move(hook);
}

void testing::failNextCreateThread(unsigned count) {
  count == 0 ? g_threadFailures.store(0) : static_cast<void>(g_threadFailures.fetch_add(count));
}

void testing::failNextCreateMsgQueue(unsigned count) {
  count == 0 ? g_queueFailures.store(0) : static_cast<void>(g_queueFailures.fetch_add(count));
}

void testing::failNextCreateEvent(unsigned count) {
  count == 0 ? g_eventFailures.store(0) : static_cast<void>(g_eventFailures.fetch_add(count));
}

std::size_t testing::openHandleCount() { return HandleTable::instance().size(); }

bool testing::isOpenHandle(HANDLE handle) { return HandleTable::instance().find(handle) != nullptr; }

std::vector<HANDLE> testing::openHandles() { return HandleTable::instance().handles(); }

}  // namespace plat::kernel
