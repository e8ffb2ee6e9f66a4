#pragma once
// Objects shared by name within the process: the first creator makes it, later creators get the same one
// while any handle to it lives.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel.h"

namespace plat::kernel {

// What a Create call made or found.
template <class T>
struct Created {
  std::shared_ptr<T> object;
  bool named = false;
  bool existed = false;

  // A named Create tells its caller whether the object was there already; an unnamed one tells nothing.
  // Called once the handle is made, as the last thing before the call returns it.
  void tellCaller() const {
    if (named) {
      SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    }
  }
};

template <class T>
class NameRegistry {
 public:
  // The living object of that name, or a new one from make(); existed tells which. make() may throw.
  template <class Make>
  std::shared_ptr<T> findOrCreate(const std::u16string& name, Make make, bool& existed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_names.find(name);
    if (it != m_names.end()) {
      if (std::shared_ptr<T> alive = it->second.lock()) {
        existed = true;
        return alive;
      }
    }
    existed = false;
    std::shared_ptr<T> made = make();
    // Forget names whose objects are gone, so the map holds only living names.
    for (auto at = m_names.begin(); at != m_names.end();) {
      at = at->second.expired() ? m_names.erase(at) : std::next(at);
    }
    m_names[name] = made;
    return made;
  }

  // For a Create call: without a name (null) always a new object from make(), with one as findOrCreate.
  template <class Make>
  Created<T> create(LPCWSTR name, Make make) {
    Created<T> created;
    if (name == nullptr) {
      created.object = make();
    } else {
      created.named = true;
      created.object = findOrCreate(name, make, created.existed);
    }
    return created;
  }

 private:
  std::mutex m_mutex;
  std::map<std::u16string, std::weak_ptr<T>> m_names;
};

}  // namespace plat::kernel
