/*
 * Holds the process's windows in a map keyed by handle value, with one mutex around each lookup
 * and change. Adding and removing also report the owning thread to the kernel side, keeping its
 * record in step with the map. Callers get handles or copies, or work on the entry inside with().
 */
#include "WindowTable.h"

#include "kernel/WindowOwners.h"

namespace plat::window {

WindowTable& WindowTable::instance() {
  // Never destroyed: a window call made by a static destructor must still find a table.
  static WindowTable* table = new WindowTable;
  return *table;
}

HWND WindowTable::add(Window window) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Handles step by four, like pointers, and are never handed out twice.
  m_next += 4;
  window.handle = reinterpret_cast<HWND>(m_next);
  HWND handle = window.handle;
  // Must come before the move on the next line, while window is still whole.
  plat::kernel::windowOwnerAdded(window.threadId);
  m_windows.emplace(m_next, std::move(window));
  return handle;
}

bool WindowTable::remove(HWND handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == m_windows.end()) {
    return false;
  }
  // Read before the erase, which destroys the entry that it points to.
  plat::kernel::windowOwnerRemoved(it->second.threadId);
  m_windows.erase(it);
  return true;
}

std::optional<Window> WindowTable::copy(HWND handle) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Window* found = find(handle);
  if (!found) {
    return std::nullopt;
  }
  return *found;
}

std::vector<HWND> WindowTable::controls(HWND dialog) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<HWND> found;
  // Dialogs have a null parent, so a null argument would otherwise match them as if they were
  // controls.
  if (!dialog) {
    return found;
  }
  for (auto& [key, window] : m_windows) {
    if (window.parent == dialog) {
      found.push_back(window.handle);
    }
  }
  return found;
}

HWND WindowTable::control(HWND dialog, int id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!dialog) {
    return nullptr;
  }
  // When several controls share an id, the one created first is found, as the map runs in creation
  // order.
  for (auto& [key, window] : m_windows) {
    if (window.parent == dialog && window.id == id) {
      return window.handle;
    }
  }
  return nullptr;
}

// Takes no lock itself: the caller must hold the mutex, and may use the pointer just as long as it
// does.
Window* WindowTable::find(HWND handle) {
  if (!handle) {
    return nullptr;
  }
  auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == m_windows.end() ? nullptr : &it->second;
}

}  // namespace plat::window
