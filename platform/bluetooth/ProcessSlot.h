#pragma once
// Where the process's stack is kept (ProcessStack.cpp), for the one other library that puts a stack in
// it: the tests' (testing/Testing.h: useBackend), which runs the stack on a backend of its choosing.
#include <atomic>
#include <chrono>
#include <mutex>

#include "Stack.h"

namespace plat::bluetooth::slot {

// Held to begin the process's stack or to put another in its place.
std::mutex& mutex();

// The process's stack; null until one is begun. A stack once stored is not deleted while its backend
// may still be being made for it.
std::atomic<Stack*>& stack();

// With mutex() held: waits for the thread making the stack's backend, if there is one, at most until
// the deadline (time_point::max(): until it is done); joined when it is done, else left to end on its
// own.
void letGoOfMakerLocked(std::chrono::steady_clock::time_point deadline);

// With mutex() held: makes sure the process's exit stops the backend of whatever stack it then has.
void registerExitHandlerLocked();

}  // namespace plat::bluetooth::slot
