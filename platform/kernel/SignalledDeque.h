#pragma once
// Items handed from any thread to one that takes them in order, with a signal readable exactly while
// any wait: the taking thread's loop sleeps in poll on fd() until there is something to take.
#include <cstddef>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

#include "kernel/Signal.h"

namespace plat::kernel {

template <class Item>
class SignalledDeque {
 public:
  // Throws std::system_error when the process has no eventfd left to give.
  SignalledDeque() : m_waiting(false) {}
  SignalledDeque(const SignalledDeque&) = delete;
  SignalledDeque& operator=(const SignalledDeque&) = delete;

  // Readable while items wait.
  int fd() const { return m_waiting.fd(); }

  // False only when memory for the item cannot be had; the deque keeps what it holds.
  bool push(Item item) {
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
      m_items.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (m_items.size() > m_peak) {
      m_peak = m_items.size();
    }
    // The signal only says "not empty": it is raised by the first item and cleared with the last.
    if (m_items.size() == 1) {
      m_waiting.raise();
    }
    return true;
  }

  // The oldest item, or false when none waits.
  bool take(Item& item) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_items.empty()) {
      return false;
    }
    item = std::move(m_items.front());
    m_items.pop_front();
    if (m_items.empty()) {
      m_waiting.clear();
    }
    return true;
  }

  // Takes out every item for which matches(item) holds, oldest first, handing each to taken(item) under
  // the deque's lock.
  template <class Matches, class Taken>
  void takeAll(Matches matches, Taken taken) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // One pass that closes the gaps as it goes, as remove_if does: a window's storm of reports goes
    // in linear time.
    auto kept = m_items.begin();
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
      if (matches(*it)) {
        taken(std::move(*it));
      } else {
        if (kept != it) {
          *kept = std::move(*it);
        }
        ++kept;
      }
    }
    const bool any = kept != m_items.end();
    m_items.erase(kept, m_items.end());
    if (any && m_items.empty()) {
      m_waiting.clear();
    }
  }

  std::size_t size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
  }

  // The most items that have waited at once since the deque was made.
  std::size_t peak() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
  }

 private:
  mutable std::mutex m_mutex;
  std::deque<Item> m_items;
  std::size_t m_peak = 0;
  Signal m_waiting;  // raised while m_items holds any
};

}  // namespace plat::kernel
