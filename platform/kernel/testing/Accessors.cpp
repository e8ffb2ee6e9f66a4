// What only tests ask of the handle table (testing/Testing.h: openHandleCount, openHandles): defined here
// so that the programs carry none of it.
#include <algorithm>

#include "kernel/HandleTable.h"

namespace plat::kernel {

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
