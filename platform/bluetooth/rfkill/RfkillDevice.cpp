#include "RfkillDevice.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::bluetooth::rfkill {

namespace {

// Larger than any record a kernel sends, so one read takes one whole record.
constexpr std::size_t kReadBuffer = 64;

int connectSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool isPermissionError(int error) { return error == EACCES || error == EPERM; }

// Whether the character device numbered rdev is the kernel's rfkill device, as sysfs names it. Where
// sysfs cannot tell (no /sys in a container), the device is taken at its word.
bool isRfkillDevice(dev_t rdev) {
  const std::string link = "/sys/dev/char/" + std::to_string(major(rdev)) + ":" + std::to_string(minor(rdev));
  char target[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
  if (length <= 0) {
    return true;
  }
  target[length] = '\0';
  const char* name = std::strrchr(target, '/');
  return std::strcmp(name != nullptr ? name + 1 : target, "rfkill") == 0;
}

}  // namespace

std::string Device::defaultPath() {
  const char* named = std::getenv("RADIOLET_RFKILL_DEVICE");
  return named != nullptr && *named != '\0' ? named : "/dev/rfkill";
}

Device::Device(const std::string& path) : m_path(path) { open(); }

bool Device::reopen() {
  if (m_fd < 0) {
    open();
  }
  return m_fd >= 0;
}

void Device::open() {
  m_unreadable = false;
  m_notRfkill = false;
  m_writable = false;
  m_socket = false;
  struct stat info {};
  if (stat(m_path.c_str(), &info) != 0) {
    return;
  }
  if (S_ISCHR(info.st_mode) && !isRfkillDevice(info.st_rdev)) {
    // Reading /dev/zero or /dev/urandom would never run dry, and writing /dev/full never lands anywhere.
    m_notRfkill = true;
    return;
  }
  if (S_ISSOCK(info.st_mode)) {
    m_fd = connectSocket(m_path);
    m_socket = true;
    m_writable = m_fd >= 0;
  } else {
    m_fd = ::open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    m_writable = m_fd >= 0;
    if (m_fd < 0 && isPermissionError(errno)) {
      // The seat's user may read and write; anyone else may at most read, and then cannot unblock.
      m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
  }
  if (m_fd < 0) {
    m_unreadable = isPermissionError(errno);
    m_writable = false;
  }
}

Device::~Device() { close(); }

Device::Read Device::readWaiting() {
  if (m_fd < 0) {
    return Read::Gone;
  }
  bool changed = false;
  for (int records = 0; records < kRecordsPerWake; ++records) {
    unsigned char buffer[kReadBuffer];
    const ssize_t got = ::read(m_fd, buffer, sizeof(buffer));
    if (got > 0) {
      // A record cut short is garbage, not a device: it is dropped, and the next read starts afresh.
      if (std::optional<Record> record = parseRecord(buffer, static_cast<std::size_t>(got))) {
        changed = m_state.apply(*record) || changed;
      }
      continue;
    }
    if (got < 0 && errno == EINTR) {
      --records;
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return changed ? Read::Changed : Read::Unchanged;
    }
    // End of file or an error: the device is no more. Without it nothing is known to be blocked.
    close();
    return Read::Gone;
  }
  // More may wait: the descriptor stays readable, and the next wake takes the next batch.
  return changed ? Read::Changed : Read::Unchanged;
}

Device::Write Device::unblockBluetooth() {
  if (m_fd < 0) {
    return Write::Failed;
  }
  if (!m_writable) {
    return Write::NotAllowed;
  }
  const auto record = unblockBluetoothRecord();
  for (;;) {
    // A socket's peer that refuses writes must not end the process with SIGPIPE.
    const ssize_t put =
        m_socket ? send(m_fd, record.data(), record.size(), MSG_NOSIGNAL) : ::write(m_fd, record.data(), record.size());
    if (put == static_cast<ssize_t>(record.size())) {
      return Write::Written;
    }
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // A device opened for reading only answers EBADF; one that refuses writes (a test's socket) EPIPE.
    const bool refused = put < 0 && (isPermissionError(errno) || errno == EBADF || errno == EPIPE);
    return refused ? Write::NotAllowed : Write::Failed;
  }
}

void Device::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_state.clear();
}

}  // namespace plat::bluetooth::rfkill
