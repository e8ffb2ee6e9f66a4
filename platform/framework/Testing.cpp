/*
 * Holds an atomic count of Module::Init failures still to come: tests raise it, and each Init that
 * reaches its allocation uses up one.
 */
#include "framework/Testing.h"

#include <atomic>

#include "framework/Faults.h"

namespace plat::framework {
namespace {
std::atomic<unsigned> pendingModuleInitFailures{0};
}  // namespace

void testing::failNextModuleInit(unsigned count) {
  if (count == 0)
    pendingModuleInitFailures = 0;
  else
    pendingModuleInitFailures += count;
}

bool faults::takeModuleInitFailure() {
  unsigned pending = pendingModuleInitFailures.load();
  // A failed exchange reloads pending, so racing callers cannot take the count below zero.
  while (pending > 0)
    if (pendingModuleInitFailures.compare_exchange_weak(pending, pending - 1)) return true;
  return false;
}

}  // namespace plat::framework
