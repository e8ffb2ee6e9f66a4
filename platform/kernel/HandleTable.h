#pragma once
// The process's table of handles. A handle is an opaque number that is never reused, so a closed or
// made-up handle is always recognised instead of reaching freed memory. Other platform areas put their own
// objects here (insert) and find them again by type (find<T>).
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Object.h"
#include "platform/types.h"

namespace plat::kernel {

class HandleTable {
 public:
  // The one table of the process; usable during static construction, never destroyed.
  static HandleTable& instance();

  // A new handle holding one reference to the object. Throws std::bad_alloc.
  HANDLE insert(std::shared_ptr<Object> object);
  // The object, or null for a null, closed or unknown handle.
  std::shared_ptr<Object> find(HANDLE handle) const;
  // The object when it is a T, else null.
  template <class T>
  std::shared_ptr<T> find(HANDLE handle) const {
    return std::dynamic_pointer_cast<T>(find(handle));
  }
  // Drops the handle's reference (the object goes once no wait or other owner holds it); false when unknown.
  bool remove(HANDLE handle);
  // How many handles are open, and which, oldest first; for the tests' library, which defines them
  // (kernel/testing/Accessors.cpp).
  std::size_t size() const;
  std::vector<HANDLE> handles() const;

 private:
  HandleTable() = default;

  mutable std::mutex m_mutex;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> m_objects;
  std::uintptr_t m_next = 1;
};

}  // namespace plat::kernel
