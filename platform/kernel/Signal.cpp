#include "Signal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

// ThreadSanitizer's own hooks, present only in its builds: the kernel orders a raise before every wait
// that sees it, but ThreadSanitizer only sees that for a read of the eventfd, not for a poll of it.
extern "C" void __tsan_acquire(void* address) __attribute__((weak));
extern "C" void __tsan_release(void* address) __attribute__((weak));

namespace plat::kernel {

Signal::Signal(bool raised) : m_fd(eventfd(raised ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC)), m_raised(raised) {
  if (m_fd < 0) {
    throw std::system_error(errno, std::generic_category(), "eventfd");
  }
}

Signal::~Signal() { close(m_fd); }

void Signal::raise() {
  // A raised signal is left as it is; take() and clear() read the counter back to zero in one go.
  const std::uint64_t one = 1;
  if (__tsan_release != nullptr) {
    __tsan_release(this);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_raised) {
    return;
  }
  while (write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  m_raised = true;
}

bool Signal::raised() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_raised;
}

void Signal::clear() { take(); }

void Signal::observe() const {
  if (__tsan_acquire != nullptr) {
    __tsan_acquire(const_cast<Signal*>(this));
  }
}

bool Signal::take() {
  // A non-blocking read of a non-semaphore eventfd returns the whole counter and zeroes it atomically,
  // so among racing callers exactly one sees a value.
  std::uint64_t value = 0;
  ssize_t n;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_raised) {
    // Nothing to read: no system call to find that out.
    return false;
  }
  while ((n = read(m_fd, &value, sizeof value)) < 0 && errno == EINTR) {
  }
  m_raised = false;
  return n == static_cast<ssize_t>(sizeof value) && value > 0;
}

}  // namespace plat::kernel
