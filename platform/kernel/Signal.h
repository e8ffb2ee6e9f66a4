#pragma once
// An eventfd that is readable exactly while the signal is raised: what every wait polls. Its state is also
// kept beside it, so a wait can see it without a system call.
#include <mutex>

namespace plat::kernel {

class Signal {
 public:
  // Throws std::system_error when the process has no eventfd left to give.
  explicit Signal(bool raised);
  ~Signal();
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  void raise();
  void clear();
  // Lowers a raised signal; true for exactly one of several concurrent callers, false when not raised.
  bool take();
  // Called by a wait that found the signal raised without taking it: orders the waiter after the raise
  // for ThreadSanitizer, which cannot see that through poll(). Does nothing in other builds.
  void observe() const;
  // Whether it is raised now; no system call. Exact: raise, clear and take change it and the descriptor
  // together.
  bool raised() const;
  // The descriptor to poll for POLLIN; owned by this object.
  int fd() const { return m_fd; }

 private:
  int m_fd;
  mutable std::mutex m_mutex;
  bool m_raised;  // under m_mutex
};

}  // namespace plat::kernel
