#include "DirectoryWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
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
// Over that: only the watched folder's name going or replaced. Not its making, nor anything else in it: that
// folder is often a busy one (/tmp), and each event there would wake the thread.
constexpr std::uint32_t kOverMask =
    IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// The folders on the way are watched as inotify_add_watch finds them: through links, and only directories.
bool isDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The radio's directory itself is watched only as what the name holds: not through a link.
bool isOwnDirectory(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A watch that failed because the path changed since it was looked at, rather than for good (no room
// for more watches, no right to read the folder).
bool pathChanged(int watch) { return watch < 0 && (errno == ENOENT || errno == ENOTDIR); }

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
    m_error = "cannot watch " + dir + ": " + std::strerror(m_aboveError);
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
  // Every try that fails saw the path change under it; there is no end to that only while someone keeps
  // changing it.
  while (!tryWatchPath()) {
  }
}

bool DirectoryWatcher::tryWatchPath() {
  std::string above = parentOf(m_dir);
  std::string below = lastComponentOf(m_dir);
  while (above != "/" && !isDirectory(above)) {
    below = lastComponentOf(above);
    above = parentOf(above);
  }
  // While the directory is there, its going is told at once by its parent (its name deleted or moved), so
  // the directory and its parent are all there is to watch. The folder over the watched one is needed only
  // while the directory is missing: then the watched folder's own going is what must be seen, and the
  // kernel tells it only once nothing holds anything below it any more; its parent tells at once.
  const bool dirThere = below == lastComponentOf(m_dir) && isOwnDirectory(m_dir);
  // From the top down: each folder is watched before the one below it, so whatever happens to a name after
  // its folder is watched is seen, and the folder found below can be trusted to be the one the path names
  // until the next event says otherwise.
  const int overWatch =
      dirThere || above == "/" ? -1 : inotify_add_watch(m_inotify, parentOf(above).c_str(), kOverMask);
  // No watch asked for is no folder gone: errno is then someone else's.
  const bool overWent = !dirThere && above != "/" && pathChanged(overWatch);
  const int aboveWatch = overWent ? -1 : inotify_add_watch(m_inotify, above.c_str(), kAboveMask);
  m_aboveError = aboveWatch < 0 ? errno : 0;
  const bool aboveWent = !overWent && pathChanged(aboveWatch);
  // A link or a file there is not watched (IN_DONT_FOLLOW, IN_ONLYDIR); the folder above tells when it goes.
  const int dirWatch = dirThere && aboveWatch >= 0 ? inotify_add_watch(m_inotify, m_dir.c_str(), kDirectoryMask) : -1;
  const bool dirWent = dirThere && aboveWatch >= 0 && pathChanged(dirWatch);
  // A folder that went between the look and its watch, the directory gone or replaced meanwhile, or the
  // name below made meanwhile, unseen.
  const bool belowMade =
      !dirThere && (below == lastComponentOf(m_dir) ? isOwnDirectory(m_dir) : isDirectory(above + "/" + below));
  const bool changed = overWent || aboveWent || dirWent || belowMade;
  // The watches given up: the old ones once the new are in place, the new ones when the path is to be
  // looked at again; never one that is also kept (the same folder, watched again).
  const int kept[] = {changed ? m_overWatch : overWatch, changed ? m_aboveWatch : aboveWatch,
                      changed ? m_dirWatch : dirWatch};
  const int dropped[] = {changed ? overWatch : m_overWatch, changed ? aboveWatch : m_aboveWatch,
                         changed ? dirWatch : m_dirWatch};
  for (const int watch : dropped) {
    if (watch >= 0 && std::find(std::begin(kept), std::end(kept), watch) == std::end(kept)) {
      inotify_rm_watch(m_inotify, watch);
    }
  }
  if (changed) {
    return false;
  }
  m_overWatch = overWatch;
  m_aboveName = lastComponentOf(above);
  m_aboveWatch = aboveWatch;
  m_below = below;
  m_dirWatch = dirWatch;
  return true;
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
    } else if (event.wd == m_overWatch) {
      if ((event.mask & kGone) != 0 || m_aboveName == name) {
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
