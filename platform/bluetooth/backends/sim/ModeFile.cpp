#include "ModeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "DirectoryChange.h"
#include "kernel/Failure.h"

namespace plat::bluetooth::sim {

namespace {

// Temporary-file serials, shared by every ModeFile of the process.
std::atomic<unsigned> g_serial{0};
constexpr int kNameAttempts = 16;

int errorOf(int error) { return static_cast<int>(kernel::errorOfErrno(error)); }

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ModeFile::Content ModeFile::readOnce() const {
  Content content;
  const int fd = ::openat(m_dirFd, kName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return content;
  }
  do {
    content.size = ::read(fd, content.bytes, sizeof(content.bytes));
  } while (content.size < 0 && errno == EINTR);
  ::close(fd);
  return content;
}

DWORD ModeFile::read(bool* garbled) const {
  Content content = readOnce();
  if (content.size == 0) {
    // Empty is what every in-place writer leaves for a moment (`echo 0 > mode`: the truncate, then the
    // write), so it is no radio yet: the writer's next step decides, or, when none comes in time (a
    // truncate(2) alone), the empty file itself. Watched first, then read again, so no step is missed.
    DirectoryChange change(m_dirFd);
    const DirectoryChange::Clock::time_point deadline = DirectoryChange::Clock::now() + kSettleTime;
    content = readOnce();
    while (content.size == 0 && change.next(deadline)) {
      content = readOnce();
    }
  }
  const bool digit = content.size >= 1 && content.bytes[0] >= '0' && content.bytes[0] <= '2';
  const bool valid = digit && (content.size == 1 || (content.size == 2 && content.bytes[1] == '\n'));
  // A file that cannot be read at all (a directory in its place) has no content to call garbled.
  if (garbled != nullptr) {
    *garbled = !valid && content.size >= 0;
  }
  return valid ? static_cast<DWORD>(content.bytes[0] - '0') : kFreshMode;
}

int ModeFile::write(DWORD mode) {
  if (mode > 2) {
    return static_cast<int>(ERROR_INVALID_PARAMETER);
  }
  // A name of its own per write: the serial is the process's, so writers of one process never meet, and a
  // name taken anyway (the same pid in another pid namespace) just moves on to the next serial.
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temp = ".mode-" + std::to_string(::getpid()) + "-" + std::to_string(g_serial.fetch_add(1));
    fd = ::openat(m_dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
      break;
    }
  }
  if (fd < 0) {
    return errorOf(errno);
  }
  const char content[2] = {static_cast<char>('0' + mode), '\n'};
  const bool written = writeAll(fd, content, sizeof(content));
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlinkat(m_dirFd, temp.c_str(), 0);
    return errorOf(error);
  }
  if (::renameat(m_dirFd, temp.c_str(), m_dirFd, kName) != 0) {
    const int error = errno;
    ::unlinkat(m_dirFd, temp.c_str(), 0);
    return errorOf(error);
  }
  return static_cast<int>(ERROR_SUCCESS);
}

}  // namespace plat::bluetooth::sim
