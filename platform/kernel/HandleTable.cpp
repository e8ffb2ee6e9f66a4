#include "HandleTable.h"

namespace plat::kernel {

namespace {

// Handle values have bit 1 set, so they never collide with the module handle, -1 or null.
std::uintptr_t valueOf(std::uintptr_t serial) { return (serial << 2) | 2u; }

}  // namespace

HandleTable& HandleTable::instance() {
  // Deliberately leaked: detached threads may still close handles while the process exits.
  static HandleTable* table = new HandleTable;
  return *table;
}

HANDLE HandleTable::insert(std::shared_ptr<Object> object) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::uintptr_t value = valueOf(m_next);
  m_objects.emplace(value, std::move(object));
  ++m_next;
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> HandleTable::find(HANDLE handle) const {
  if (handle == nullptr) {
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == m_objects.end() ? nullptr : it->second;
}

bool HandleTable::remove(HANDLE handle) {
  std::shared_ptr<Object> last;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (handle == nullptr || it == m_objects.end()) {
      return false;
    }
    last = std::move(it->second);
    m_objects.erase(it);
  }
  // The object may be destroyed here, outside the lock: its destructor may close other things.
  return true;
}

}  // namespace plat::kernel
