#include "WindowTable.h"

namespace plat::window {

WindowTable& WindowTable::instance() {
  // Never destroyed: a window call made by a static destructor must still find a table.
  static WindowTable* table = new WindowTable;
  return *table;
}

HWND WindowTable::add(Window window) {
  std::lock_guard<std::mutex> hold(lock_);
  // Handles step by four, like pointers, and are never handed out twice.
  next_ += 4;
  window.handle = reinterpret_cast<HWND>(next_);
  HWND handle = window.handle;
  windows_.emplace(next_, std::move(window));
  return handle;
}

bool WindowTable::remove(HWND handle) {
  std::lock_guard<std::mutex> hold(lock_);
  return windows_.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

std::optional<Window> WindowTable::copy(HWND handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Window* found = find(handle);
  if (!found) return std::nullopt;
  return *found;
}

std::vector<HWND> WindowTable::controls(HWND dialog) {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<HWND> found;
  if (!dialog) return found;
  for (auto& [key, window] : windows_)
    if (window.parent == dialog) found.push_back(window.handle);
  return found;
}

HWND WindowTable::control(HWND dialog, int id) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!dialog) return nullptr;
  for (auto& [key, window] : windows_)
    if (window.parent == dialog && window.id == id) return window.handle;
  return nullptr;
}

Window* WindowTable::find(HWND handle) {
  if (!handle) return nullptr;
  auto it = windows_.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace plat::window
