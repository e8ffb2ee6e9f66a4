#pragma once
// Objects shared by name within the process: the first creator makes it, later creators get the same one
// while any handle to it lives.
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace plat::kernel {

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

 private:
  std::mutex m_mutex;
  std::map<std::u16string, std::weak_ptr<T>> m_names;
};

}  // namespace plat::kernel
