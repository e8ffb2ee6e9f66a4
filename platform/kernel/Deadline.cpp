/*
 * Fixes the end of a wait once, at construction, and works out the time left from it again on each
 * pass of the ppoll loop.
 */
#include "Deadline.h"

#include <cerrno>

#include "Faults.h"
#include "platform/kernel.h"

namespace plat::kernel {

Deadline::Deadline(DWORD milliseconds)
    : m_infinite(milliseconds == INFINITE),
      m_at(std::chrono::steady_clock::now() + std::chrono::milliseconds(m_infinite ? 0 : milliseconds)) {}

int Deadline::poll(pollfd* fds, nfds_t count) const {
  if (m_infinite || m_at > std::chrono::steady_clock::now()) {
    faults::aboutToBlock();
  }
  for (;;) {
    // Stays zero once the deadline has passed, so ppoll still looks at the descriptors once,
    // without blocking.
    timespec left{};
    if (!m_infinite) {
      const auto rest = m_at - std::chrono::steady_clock::now();
      if (rest > std::chrono::steady_clock::duration::zero()) {
        // With 1.5 seconds left, ns is 1500000000 and splits into tv_sec 1 and tv_nsec 500000000.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(rest).count();
        left.tv_sec = static_cast<time_t>(ns / 1000000000);
        left.tv_nsec = static_cast<long>(ns % 1000000000);
      }
    }
    const int ready = ppoll(fds, count, m_infinite ? nullptr : &left, nullptr);
    if (ready >= 0 || errno != EINTR) {
      return ready;
    }
  }
}

}  // namespace plat::kernel
