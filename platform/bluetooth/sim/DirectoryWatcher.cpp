#include "DirectoryWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "SimPath.h"

namespace plat::bluetooth::sim {

namespace {

// In the directory: the mode file replaced, written in place (IN_MODIFY: truncate(2), a writer that keeps
// it open), made or removed; and the directory itself going, or its mode or owner changing.
constexpr std::uint32_t kDirectoryMask = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                         IN_CREATE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR |
                                         IN_DONT_FOLLOW;
// Above it: the name on the way to it made, removed, renamed or changed, and the folder itself going.
constexpr std::uint32_t kAboveMask =
    IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

DirectoryWatcher::DirectoryWatcher(const std::string& dir, std::string name) : m_dir(dir), m_name(std::move(name)) {
  try {
    m_stop = std::make_unique<kernel::Signal>(false);
  } catch (const std::system_error& e) {
    m_error = std::string("cannot watch ") + dir + ": " + std::strerror(e.code().value());
    return;
  }
  m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_inotify < 0) {
    m_error = std::string("cannot watch ") + dir + ": " + std::strerror(errno);
    return;
  }
  watchPath();
  if (m_aboveWatch < 0) {
    m_error = "cannot watch " + dir + ": " + std::strerror(errno);
  }
}

DirectoryWatcher::~DirectoryWatcher() {
  if (m_thread.joinable()) {
    m_stop->raise();
    m_thread.join();
  }
  if (m_inotify >= 0) {
    ::close(m_inotify);
  }
}

void DirectoryWatcher::start(std::function<void()> onChange) {
  m_onChange = std::move(onChange);
  if (ok()) {
    m_thread = std::thread([this] { run(); });
  }
}

void DirectoryWatcher::watchPath() {
  // The folder above first: whatever happens to the name after this is seen, so the directory found
  // below can be trusted to be the one the path names until the next event says otherwise.
  std::string above = parentOf(m_dir);
  std::string below = lastComponentOf(m_dir);
  while (above != "/" && !exists(above)) {
    below = lastComponentOf(above);
    above = parentOf(above);
  }
  const int aboveWatch = inotify_add_watch(m_inotify, above.c_str(), kAboveMask);
  if (aboveWatch != m_aboveWatch && m_aboveWatch >= 0) {
    inotify_rm_watch(m_inotify, m_aboveWatch);
  }
  m_aboveWatch = aboveWatch;
  m_below = below;
  // A link or a file there is not watched (IN_DONT_FOLLOW, IN_ONLYDIR); the folder above tells when it goes.
  const int dirWatch = below == lastComponentOf(m_dir) && aboveWatch >= 0
                           ? inotify_add_watch(m_inotify, m_dir.c_str(), kDirectoryMask)
                           : -1;
  if (dirWatch != m_dirWatch && m_dirWatch >= 0) {
    inotify_rm_watch(m_inotify, m_dirWatch);
  }
  m_dirWatch = dirWatch;
}

void DirectoryWatcher::look(const char* buffer, std::size_t size, bool& changed, bool& moved) const {
  std::size_t offset = 0;
  while (offset + sizeof(inotify_event) <= size) {
    inotify_event event;
    std::memcpy(&event, buffer + offset, sizeof(event));
    const char* name = event.len > 0 ? buffer + offset + sizeof(inotify_event) : "";
    offset += sizeof(inotify_event) + event.len;
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      // Events were lost: anything may have happened.
      moved = true;
    } else if (event.wd == m_dirWatch) {
      if ((event.mask & kGone) != 0) {
        moved = true;
      } else if (event.len == 0 || m_name == name) {
        // The directory's own mode or owner, or the mode file.
        changed = true;
      }
    } else if (event.wd == m_aboveWatch) {
      if ((event.mask & kGone) != 0 || m_below == name) {
        moved = true;
      }
    }
    // Events of watches given up (their IN_IGNORED among them) are of no interest.
  }
}

void DirectoryWatcher::run() {
  alignas(inotify_event) char buffer[4096];
  pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop->fd(), POLLIN, 0}};
  for (;;) {
    // No time-out: the thread sleeps until the directory changes or it is told to stop.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    if (fds[1].revents != 0) {
      return;
    }
    if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return;
    }
    bool changed = false;
    bool moved = false;
    for (;;) {
      const ssize_t n = ::read(m_inotify, buffer, sizeof(buffer));
      if (n <= 0) {
        break;
      }
      look(buffer, static_cast<std::size_t>(n), changed, moved);
    }
    if (moved) {
      // Watched again before the report, so a change made meanwhile in a new directory is in it or after it.
      watchPath();
    }
    if (changed || moved) {
      m_onChange();
    }
  }
}

}  // namespace plat::bluetooth::sim
