// The tests' stand-ins for the kernel's rfkill device (bluetooth/rfkill/StandIn.h): a Unix seqpacket
// socket, connected to, one record per packet as the kernel gives them; anything else not a device (a
// FIFO, say) opened as the device would be.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bluetooth/rfkill/StandIn.h"

namespace plat::bluetooth::rfkill::standin {

namespace {

// How long a stand-in may take to greet a new opener before a write goes out anyway.
constexpr int kGreetingMs = 1000;

bool isSocket(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

int connectTo(const std::string& path, int flags) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | flags, 0);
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

}  // namespace

int hook::openToRead(const std::string& path) {
  return isSocket(path) ? connectTo(path, SOCK_NONBLOCK) : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int hook::openToWrite(const std::string& path) {
  if (!isSocket(path)) {
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  }
  const int fd = connectTo(path, 0);
  if (fd < 0) {
    return -1;
  }
  // The kernel queues its records for a new opener before open() returns; a stand-in sends them once it
  // has taken the connection, and whether it refuses writes is settled by then.
  pollfd greeting{fd, POLLIN, 0};
  while (poll(&greeting, 1, kGreetingMs) < 0 && errno == EINTR) {
  }
  // Taken in, so that closing with records unread does not reset the connection under the write.
  unsigned char record[64];
  while (recv(fd, record, sizeof(record), MSG_DONTWAIT) > 0) {
  }
  return fd;
}

ssize_t hook::write(int fd, const void* data, std::size_t size) {
  // A peer that refuses writes must not end the process with SIGPIPE.
  const ssize_t put = send(fd, data, size, MSG_NOSIGNAL);
  if (put < 0 && errno == ENOTSOCK) {
    return ::write(fd, data, size);
  }
  return put;
}

}  // namespace plat::bluetooth::rfkill::standin
