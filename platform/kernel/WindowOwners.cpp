/*
 * Keeps one process-wide count of windows per thread id, under a mutex, and tells the calling
 * thread whether it has an entry.
 */
#include "WindowOwners.h"

#include <mutex>
#include <unordered_map>

#include "platform/kernel.h"

namespace plat::kernel {

namespace {

struct Owners {
  std::mutex mutex;
  std::unordered_map<DWORD, unsigned> windows;
};

Owners& owners() {
  // Never destroyed: windows may still go while static destructors run.
  static Owners* table = new Owners;
  return *table;
}

}  // namespace

void windowOwnerAdded(DWORD threadId) {
  Owners& table = owners();
  std::lock_guard<std::mutex> lock(table.mutex);
  ++table.windows[threadId];
}

void windowOwnerRemoved(DWORD threadId) {
  Owners& table = owners();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.windows.find(threadId);
  // An id without an entry is ignored, so the unsigned count cannot wrap; the entry goes with the
  // last window, because thisThreadOwnsWindows tests only for presence.
  if (it != table.windows.end() && --it->second == 0) {
    table.windows.erase(it);
  }
}

bool thisThreadOwnsWindows() {
  const DWORD self = GetCurrentThreadId();
  Owners& table = owners();
  std::lock_guard<std::mutex> lock(table.mutex);
  return table.windows.count(self) > 0;
}

}  // namespace plat::kernel
