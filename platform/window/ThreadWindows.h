#pragma once
// What the core keeps for each thread that has windows: its posted-message queue, its active
// and focus windows, and the modal dialogs it is running (innermost last).
#include <memory>
#include <vector>

#include "platform/window.h"

namespace plat::window {

class PostedQueue;

// One modal run of DialogBoxIndirectParamW.
struct ModalRun {
  HWND dialog = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

struct ThreadWindows {
  std::shared_ptr<PostedQueue> queue;
  HWND active = nullptr;
  HWND focus = nullptr;
  std::vector<ModalRun*> modal;

  // The run of the dialog on this thread, or null.
  ModalRun* runOf(HWND dialog) const;
  // The dialog whose loop runs innermost, or null.
  HWND innermost() const;
};

// The calling thread's.
ThreadWindows& thisThread();
// The calling thread's queue, made on first use; null with the last error set when it cannot be.
std::shared_ptr<PostedQueue> thisThreadQueue();

}  // namespace plat::window
