#pragma once
// Hooks for tests, of this area and of others, to reach failure paths that a healthy system never takes.
// Link platform_kernel_internal and include "kernel/testing/Testing.h". Every hook is thread-safe.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace plat::kernel::testing {

// The next `count` calls of CreateThread, from any thread, fail: they return null with
// ERROR_NOT_ENOUGH_MEMORY and start nothing. Calls add up; failNextCreateThread(0) cancels what is left.
void failNextCreateThread(unsigned count = 1);
// The same for CreateMsgQueue (the unnamed and the named form; OpenMsgQueue is not affected).
void failNextCreateMsgQueue(unsigned count = 1);
// The same for CreateEventW (unnamed and named).
void failNextCreateEvent(unsigned count = 1);

// How many handles of any kind are open in the process, to see that something was closed.
std::size_t openHandleCount();
// True while the handle is open (CloseHandle or CloseMsgQueue on it would succeed).
bool isOpenHandle(HANDLE handle);
// The handles open in the process, oldest first, so a test can find the one a call made.
std::vector<HANDLE> openHandles();

// Calls hook(threadId) on the waiting thread each time a wait of the kernel (WaitForSingleObject,
// WaitForMultipleObjects, a blocking ReadMsgQueue or WriteMsgQueue) has taken its references and is about
// to block, so a test can act once another thread is parked instead of guessing with a sleep.
// An empty function removes the hook. The hook must not wait itself.
void onWaitBlocks(std::function<void(DWORD threadId)> hook);

}  // namespace plat::kernel::testing
