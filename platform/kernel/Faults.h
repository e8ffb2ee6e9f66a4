#pragma once
// The kernel's side of the test hooks: each call consumes one pending failure, if any.

namespace plat::kernel::faults {

// True when this CreateThread call is to fail.
bool takeThreadFailure();
// True when this CreateMsgQueue call is to fail.
bool takeQueueFailure();
// True when this CreateEventW call is to fail.
bool takeEventFailure();
// Tells the test hook, if one is set, that this thread is about to block in a wait.
void aboutToBlock();

}  // namespace plat::kernel::faults
