#pragma once
// Which threads own windows. The window core counts each thread's windows here as they are made and
// destroyed; a call that could block for long (switching the radio) asks, so that it never holds up a
// thread whose windows must go on answering. Kept in the kernel so that every area can ask without
// depending on the window core.
#include "platform/types.h"

namespace plat::kernel {

// One more window owned by the thread.
void windowOwnerAdded(DWORD threadId);
// One window fewer.
void windowOwnerRemoved(DWORD threadId);
// True while the calling thread owns at least one window.
bool thisThreadOwnsWindows();

}  // namespace plat::kernel
