/*
 * Keeps each thread's window state in a thread-local object made on first use, so reaching it
 * takes no lock. The modal stack is searched by dialog, and its last entry is the innermost run.
 */
#include "ThreadWindows.h"

#include "PostedQueue.h"

namespace plat::window {

ModalRun* ThreadWindows::runOf(HWND dialog) const {
  for (ModalRun* run : modal) {
    if (run->dialog == dialog) {
      return run;
    }
  }
  return nullptr;
}

HWND ThreadWindows::innermost() const { return modal.empty() ? nullptr : modal.back()->dialog; }

ThreadWindows& thisThread() {
  thread_local ThreadWindows state;
  return state;
}

std::shared_ptr<PostedQueue> thisThreadQueue() {
  ThreadWindows& state = thisThread();
  // A create that gives null leaves the field empty, so the next call tries again.
  if (!state.queue) {
    state.queue = PostedQueue::create();
  }
  return state.queue;
}

}  // namespace plat::window
