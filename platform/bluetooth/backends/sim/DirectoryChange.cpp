/*
 * Waits, up to a deadline, for something to happen in one directory. The constructor sets the
 * inotify watch; next() sleeps in poll and then empties the queue, so its caller learns that
 * something changed, but not what.
 */
#include "DirectoryChange.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace plat::bluetooth::sim {

namespace {

constexpr std::uint32_t kMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM |
                                IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

DirectoryChange::DirectoryChange(int dirFd) {
  m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify < 0) {
    return;
  }
  const std::string self = "/proc/self/fd/" + std::to_string(dirFd);
  if (inotify_add_watch(m_inotify, self.c_str(), kMask) < 0) {
    ::close(m_inotify);
    m_inotify = -1;
  }
}

DirectoryChange::~DirectoryChange() {
  if (m_inotify >= 0) {
    ::close(m_inotify);
  }
}

bool DirectoryChange::next(Clock::time_point deadline) {
  if (m_inotify < 0) {
    return false;
  }
  pollfd fd{m_inotify, POLLIN, 0};
  for (;;) {
    // Rounded up: with 0.3 ms left poll gets 1 ms, where truncation would give 0 and end the wait
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return false;
    }
    const int ready = ::poll(&fd, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return false;
    }
    alignas(inotify_event) char buffer[4096];
    // Read until the non-blocking descriptor has nothing more, or leftover events would make the
    // following call return at once.
    while (::read(m_inotify, buffer, sizeof(buffer)) > 0) {
    }
    return true;
  }
}

}  // namespace plat::bluetooth::sim
