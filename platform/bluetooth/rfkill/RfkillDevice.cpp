#include "RfkillDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "StandIn.h"

namespace plat::bluetooth::rfkill {

namespace {

// Larger than any record a kernel sends, so one read takes one whole record.
constexpr std::size_t kReadBuffer = 64;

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

Node nodeAt(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return Node::Missing;
  }
  if (!S_ISCHR(info.st_mode)) {
    return Node::NotADevice;
  }
  return isRfkillDevice(info.st_rdev) ? Node::Rfkill : Node::OtherDevice;
}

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
  switch (nodeAt(m_path)) {
    case Node::Missing:
      return;
    case Node::Rfkill:
      m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      break;
    case Node::NotADevice:
      if (standin::available()) {
        m_fd = standin::hook::openToRead(m_path);
        break;
      }
      // A file would be read to its end again and again; nothing else there is the kernel's.
      m_notRfkill = true;
      return;
    case Node::OtherDevice:
      // Reading /dev/zero or /dev/urandom would never run dry, and writing /dev/full never lands anywhere.
      m_notRfkill = true;
      return;
  }
  if (m_fd < 0) {
    m_unreadable = isPermissionError(errno);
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

void Device::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_state.clear();
}

}  // namespace plat::bluetooth::rfkill
