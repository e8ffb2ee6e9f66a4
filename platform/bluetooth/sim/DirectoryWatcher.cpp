#include "DirectoryWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace plat::bluetooth::sim {

namespace {

constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
constexpr std::uint32_t kDirectoryEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_Q_OVERFLOW | IN_IGNORED;

}  // namespace

DirectoryWatcher::DirectoryWatcher(const std::string& dir, std::string name) : m_name(std::move(name)) {
  m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_stop = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (m_inotify < 0 || m_stop < 0) {
    m_error = std::string("cannot watch ") + dir + ": " + std::strerror(errno);
    return;
  }
  m_watch = inotify_add_watch(m_inotify, dir.c_str(),
                              kFileEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (m_watch < 0) {
    m_error = "cannot watch " + dir + ": " + std::strerror(errno);
  }
}

DirectoryWatcher::~DirectoryWatcher() {
  if (m_thread.joinable()) {
    const std::uint64_t one = 1;
    // An eventfd write of 1 cannot fail short of overflow, which one stop never reaches.
    (void)!::write(m_stop, &one, sizeof(one));
    m_thread.join();
  }
  if (m_inotify >= 0) {
    ::close(m_inotify);
  }
  if (m_stop >= 0) {
    ::close(m_stop);
  }
}

void DirectoryWatcher::start(std::function<void()> onChange) {
  m_onChange = std::move(onChange);
  if (ok()) {
    m_thread = std::thread([this] { run(); });
  }
}

bool DirectoryWatcher::relevant(const char* buffer, std::size_t size) const {
  std::size_t offset = 0;
  while (offset + sizeof(inotify_event) <= size) {
    inotify_event event;
    std::memcpy(&event, buffer + offset, sizeof(event));
    const char* name = buffer + offset + sizeof(inotify_event);
    if ((event.mask & kDirectoryEvents) != 0) {
      return true;
    }
    if (event.len > 0 && m_name == name) {
      return true;
    }
    offset += sizeof(inotify_event) + event.len;
  }
  return false;
}

void DirectoryWatcher::run() {
  alignas(inotify_event) char buffer[4096];
  pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_stop, POLLIN, 0}};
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
    for (;;) {
      const ssize_t n = ::read(m_inotify, buffer, sizeof(buffer));
      if (n <= 0) {
        break;
      }
      changed = relevant(buffer, static_cast<std::size_t>(n)) || changed;
    }
    if (changed) {
      m_onChange();
    }
  }
}

}  // namespace plat::bluetooth::sim
