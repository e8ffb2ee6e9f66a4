#pragma once
// The waits of a backend's creation for its radio's first answer, which the process's exit cuts short:
// a process that is leaving has no use for the answer, and must not be held by a radio that is silent.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace plat::bluetooth::creation {

using Clock = std::chrono::steady_clock;

// How long a backend's creation may wait for its radio's first answer (the bus, the service, its
// adapters); the stack waits that, and a little for the creation's own work, before it says no radio.
inline constexpr std::chrono::milliseconds kAnswerBudget{2000};

namespace detail {

struct Waiter {
  std::mutex* mutex;
  std::condition_variable* changed;
};

struct Waiters {
  std::mutex mutex;
  std::vector<Waiter> list;
  std::atomic<bool> abandoned{false};
};

// Never destroyed: the exit that abandons the waits runs while static destructors may have run. Inline,
// so one for the process whichever library asks.
inline Waiters& waiters() {
  static Waiters* all = new Waiters;
  return *all;
}

inline void enter(std::mutex& mutex, std::condition_variable& changed) {
  Waiters& all = waiters();
  std::lock_guard<std::mutex> lock(all.mutex);
  all.list.push_back(Waiter{&mutex, &changed});
}

inline void leave(std::mutex& mutex, std::condition_variable& changed) {
  Waiters& all = waiters();
  std::lock_guard<std::mutex> lock(all.mutex);
  auto it = std::find_if(all.list.begin(), all.list.end(),
                         [&](const Waiter& w) { return w.mutex == &mutex && w.changed == &changed; });
  if (it != all.list.end()) {
    all.list.erase(it);
  }
}

}  // namespace detail

// True once the process has given up on every creation still under way (its exit has begun).
inline bool abandoned() { return detail::waiters().abandoned.load(); }

// Gives up on every creation under way: their waits return at once, and later ones do not wait.
inline void abandon() {
  detail::Waiters& all = detail::waiters();
  all.abandoned.store(true);
  std::lock_guard<std::mutex> lock(all.mutex);
  for (const detail::Waiter& waiter : all.list) {
    // Under the waiter's own mutex: it either has not looked at the flag yet, or is asleep and woken here.
    std::lock_guard<std::mutex> own(*waiter.mutex);
    waiter.changed->notify_all();
  }
}

// Waits on changed, with lock held on its mutex, until ready() holds, the deadline passes or the
// creation is abandoned. The value of ready() at the end.
template <class Ready>
bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Clock::time_point deadline,
               Ready ready) {
  // Entered and left without the caller's lock, so that abandon(), which takes the two in the other
  // order, can never meet this wait halfway.
  lock.unlock();
  detail::enter(*lock.mutex(), changed);
  lock.lock();
  changed.wait_until(lock, deadline, [&] { return ready() || abandoned(); });
  const bool result = ready();
  lock.unlock();
  detail::leave(*lock.mutex(), changed);
  lock.lock();
  return result;
}

}  // namespace plat::bluetooth::creation
