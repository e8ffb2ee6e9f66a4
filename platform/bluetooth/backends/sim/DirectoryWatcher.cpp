#include "DirectoryWatcher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <system_error>

#include "SimPath.h"

namespace plat::bluetooth::sim {

namespace {

// The directory: the mode file replaced, written in place (IN_MODIFY: truncate(2), a writer that keeps it
// open), made or removed; the directory's own mode or owner changing, and its own going.
constexpr std::uint32_t kDirectoryMask = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                                         IN_CREATE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A folder on the way: only its own move or removal. Nothing else in it wakes the thread: such a folder is
// often a busy one ($XDG_RUNTIME_DIR, /tmp).
constexpr std::uint32_t kFolderMask = IN_DELETE_SELF | IN_MOVE_SELF;
// The folder holding a name on the way that is missing, not a directory, or a link: that name made,
// removed or renamed. Filtered by name, but every name in the folder wakes the thread, so it is asked for
// only while it must be.
constexpr std::uint32_t kNamesMask = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
// Every watch is on the folder itself, found by a path that holds no link: links are followed here, by
// hand, so that each one on the way is seen when it changes.
constexpr std::uint32_t kHow = IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// As many links on one way as the kernel follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// A watch that failed because the path changed since it was looked at, rather than for good (no room
// for more watches, no right to read the folder).
bool pathChanged() { return errno == ENOENT || errno == ENOTDIR; }

std::vector<std::string> componentsOf(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    if (end > start) {
      parts.push_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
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
  if (m_watchError != 0) {
    m_error = "cannot watch " + dir + ": " + std::strerror(m_watchError);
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
    // Named, so that it can be told apart in top -H, and its wakeups counted.
    pthread_setname_np(m_thread.native_handle(), "radiolet-sim");
  }
}

void DirectoryWatcher::watchPath() {
  std::vector<int> tried;
  std::vector<Watch> watches;
  int dirWatch = -1;
  // Every try that fails saw the path change under it; there is no end to that only while someone keeps
  // changing it.
  for (;;) {
    watches.clear();
    dirWatch = -1;
    m_watchError = 0;
    const bool settled = tryWatchPath(watches, dirWatch);
    for (const Watch& watch : watches) {
      tried.push_back(watch.wd);
    }
    if (settled) {
      break;
    }
  }
  // Given up once the new watches are in place: the old ones and those of failed tries that the path no
  // longer needs; never one that is also kept (the same folder, watched again).
  for (const Watch& watch : m_watches) {
    tried.push_back(watch.wd);
  }
  std::sort(tried.begin(), tried.end());
  tried.erase(std::unique(tried.begin(), tried.end()), tried.end());
  for (const int wd : tried) {
    if (std::none_of(watches.begin(), watches.end(), [wd](const Watch& w) { return w.wd == wd; })) {
      inotify_rm_watch(m_inotify, wd);
    }
  }
  m_watches = std::move(watches);
  m_dirWatch = dirWatch;
}

int DirectoryWatcher::add(std::vector<Watch>& watches, const std::string& path, std::uint32_t mask,
                          const std::string& name) {
  const int wd = inotify_add_watch(m_inotify, path.c_str(), mask | kHow);
  if (wd < 0) {
    return -1;
  }
  auto watch = std::find_if(watches.begin(), watches.end(), [wd](const Watch& w) { return w.wd == wd; });
  if (watch == watches.end()) {
    watches.push_back({wd, path, mask, {}});
    watch = watches.end() - 1;
  } else if ((watch->mask | mask) != mask) {
    // The folder is already watched for something else: the kernel keeps the last mask given, so give
    // it both.
    watch->mask |= mask;
    inotify_add_watch(m_inotify, watch->path.c_str(), watch->mask | kHow);
  } else {
    watch->mask = mask;
  }
  if (!name.empty()) {
    watch->names.push_back(name);
  }
  return wd;
}

bool DirectoryWatcher::tryWatchPath(std::vector<Watch>& watches, int& dirWatch) {
  const std::vector<std::string> parts = componentsOf(m_dir);
  std::deque<std::string> way(parts.begin(), parts.end());
  // The folder reached so far, spelled without links. From the top down: each folder is watched before
  // the name below it is looked at, so whatever happens to that name afterwards is seen.
  std::string at = "/";
  int links = 0;
  while (!way.empty()) {
    const std::string name = way.front();
    way.pop_front();
    if (name == ".") {
      continue;
    }
    if (name == "..") {
      at = parentOf(at);
      continue;
    }
    const std::string path = joined(at, name);
    const bool own = way.empty();
    struct stat st {};
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (own && there && S_ISDIR(st.st_mode)) {
      // The radio's directory: watched as what the name holds, never through a link.
      dirWatch = add(watches, path, kDirectoryMask, "");
      if (dirWatch >= 0) {
        return true;
      }
      if (pathChanged()) {
        return false;
      }
      m_watchError = errno;
      return true;
    }
    if (!own && there && S_ISLNK(st.st_mode) && links < kMaxLinks) {
      // A link on the way: the folder holding it tells when it is replaced; the way goes on where it
      // points.
      ++links;
      char target[PATH_MAX];
      const ssize_t n = ::readlink(path.c_str(), target, sizeof(target) - 1);
      if (n <= 0 || (add(watches, at, kNamesMask, name) < 0 && pathChanged())) {
        return false;
      }
      target[n] = '\0';
      const std::vector<std::string> further = componentsOf(target);
      way.insert(way.begin(), further.begin(), further.end());
      if (target[0] == '/') {
        at = "/";
      }
      continue;
    }
    if (!own && there && S_ISDIR(st.st_mode)) {
      // A folder that cannot be watched (no right to read it) is still gone through; only its own move
      // goes unseen.
      if (add(watches, path, kFolderMask, "") < 0 && pathChanged()) {
        return false;
      }
      at = path;
      continue;
    }
    // Missing, not a directory, or a link where none may be: the folder holding the name tells when that
    // changes.
    if (add(watches, at, kNamesMask, name) < 0) {
      if (pathChanged()) {
        return false;
      }
      m_watchError = errno;
      return true;
    }
    // Made or replaced between the look and the watch, unseen: look again.
    struct stat now {};
    const bool nowThere = ::lstat(path.c_str(), &now) == 0;
    return nowThere == there && (!there || (now.st_ino == st.st_ino && now.st_dev == st.st_dev));
  }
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
      continue;
    }
    const int wd = event.wd;
    const auto watch = std::find_if(m_watches.begin(), m_watches.end(), [wd](const Watch& w) { return w.wd == wd; });
    // Events of watches given up (their IN_IGNORED among them) are of no interest.
    if (watch == m_watches.end()) {
      continue;
    }
    if ((event.mask & kGone) != 0) {
      moved = true;
    } else if (event.wd == m_dirWatch && (event.len == 0 || m_name == name)) {
      // The directory's own mode or owner, or the mode file.
      changed = true;
    } else if (event.len > 0 && std::find(watch->names.begin(), watch->names.end(), name) != watch->names.end()) {
      moved = true;
    }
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
