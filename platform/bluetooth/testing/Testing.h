#pragma once
// Seams for tests: which backend the process's stack runs on, and ways to make the stack misbehave or to
// watch it. Nothing here is used by the program.
#include <cstddef>
#include <functional>
#include <memory>

#include "bluetooth/Backend.h"
#include "platform/types.h"

namespace plat::bluetooth::testing {

// Replaces the process's stack by a fresh one on the given backend (null: a stack without a radio).
// Registrations of the old stack are dropped. No other thread may be inside a stack call meanwhile.
void useBackend(std::unique_ptr<Backend> backend);

// A simulated radio kept in dir (checked as the sim backend checks its directory), or null with the
// reason written to standard error.
std::unique_ptr<Backend> simBackendIn(const char* dir);

// Writes raw bytes into every queue registered with the process's stack, as the stack writes its events.
// How many queues took them.
std::size_t writeToRegisteredQueues(const void* data, DWORD size);
// How many registrations the process's stack holds.
std::size_t registeredQueueCount();

// Non-zero: RequestBluetoothNotifications fails with this error until it is set back to 0.
void failNotificationRequests(DWORD error);

// Called inside every StopBluetoothNotifications, before it returns, with the notification handle and the
// queue it was registered for (null when the handle was unknown). Empty: no observer.
void observeStops(std::function<void(HANDLE notification, HANDLE queue)> observer);

}  // namespace plat::bluetooth::testing
