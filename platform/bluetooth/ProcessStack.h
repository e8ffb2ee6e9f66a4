#pragma once
// The one stack of the process.
#include <chrono>

#include "Stack.h"

namespace plat::bluetooth {

// Begins the process's stack, its backend being made on a thread of its own: the choice of backend and
// the backend's first read of the radio go on while the caller does other work (the window system's
// start). Called once at the start of a window program; its Bluetooth calls then wait at most
// Stack::kWindowWait for a backend still being made (see Stack::Pending). Does nothing when the stack
// exists already.
void startProcessStack();

// The process's stack: the one begun by startProcessStack, else begun now the same way, for a program
// whose calls wait the whole budget of the backend's creation. What the choice has to say, if anything,
// is said at the first call that finds the backend there. Thread-safe. It lives until the process ends;
// its backend is stopped when exit begins, and a backend still being made is not waited for then beyond
// kExitWait.
Stack& processStack();

// How long the process's exit waits for a backend still being made, once it has told it to give up.
inline constexpr std::chrono::milliseconds kExitWait{100};

// How long a backend's creation may take in all before the stack says no radio: its wait for the
// radio's answer, and a little for its own work.
inline constexpr std::chrono::milliseconds kCreationBudget{2500};

}  // namespace plat::bluetooth
