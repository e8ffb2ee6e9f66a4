#include "HandleTable.h"

#include <algorithm>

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

std::vector<HANDLE> HandleTable::handles() const {
  std::vector<std::uintptr_t> values;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    values.reserve(m_objects.size());
    for (const auto& entry : m_objects) {
      values.push_back(entry.first);
    }
  }
  // Values grow with every handle made, so their order is the order of making.
  std::sort(values.begin(), values.end());
  std::vector<HANDLE> result;
  result.reserve(values.size());
  for (std::uintptr_t value : values) {
    result.push_back(reinterpret_cast<HANDLE>(value));
  }
  return result;
}

std::size_t HandleTable::size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_objects.size();
}

}  // namespace plat::kernel
