#pragma once
// A wait's time-out turned into a fixed point in time, so a wait that has to start over (another waiter
// took the signal, a signal interrupted poll) goes on only for the time that is left.
#include <poll.h>

#include <chrono>

#include "platform/types.h"

namespace plat::kernel {

class Deadline {
 public:
  // INFINITE means no deadline.
  explicit Deadline(DWORD milliseconds);

  // Blocks in ppoll until one of the descriptors is ready or the deadline passes.
  // The number of ready descriptors (0: the deadline passed), or -1 with errno set; EINTR is handled here.
  int poll(pollfd* fds, nfds_t count) const;

 private:
  bool m_infinite;
  std::chrono::steady_clock::time_point m_at;
};

}  // namespace plat::kernel
