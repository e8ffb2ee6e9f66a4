#pragma once
// Every live window of the process, by handle. Any thread may look windows up (posting and
// IsWindow come from any thread), so every read and change goes through the table's lock;
// nothing is called back while it is held.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "Window.h"

namespace plat::window {

class WindowTable {
 public:
  // The process's table; it lives until the process ends, so late calls still find it.
  static WindowTable& instance();

  // The new window's handle: one no window of this process has had before.
  HWND add(Window window);
  // Takes the window out; false when it was not there.
  bool remove(HWND handle);

  // Runs change(window) under the lock; false when the handle is no live window.
  template <typename F>
  bool with(HWND handle, F&& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Window* found = find(handle);
    if (!found) {
      return false;
    }
    change(*found);
    return true;
  }

  // A copy of the window, or nothing when the handle is no live window.
  std::optional<Window> copy(HWND handle);
  // The dialog's controls in the order they were made.
  std::vector<HWND> controls(HWND dialog);
  // The dialog's control with that id, or null.
  HWND control(HWND dialog, int id);

 private:
  Window* find(HWND handle);

  std::mutex m_mutex;
  std::map<std::uintptr_t, Window> m_windows;  // handles grow, so this is creation order
  std::uintptr_t m_next = 0x10000;
};

}  // namespace plat::window
