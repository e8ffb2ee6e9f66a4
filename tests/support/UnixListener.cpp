/*
 * Builds the address, then creates, binds and listens on the socket, closing the descriptor when
 * one of the last two steps fails.
 */
#include "UnixListener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace radiolet::test {

int listenAt(const std::string& path, int type, int backlog) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The copy below includes the terminating null, so a path exactly as long as sun_path is refused
  // too.
  if (path.size() >= sizeof(address.sun_path)) {
    ADD_FAILURE() << path << " is too long for a Unix socket's address";
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, type, 0);
  if (fd < 0) {
    ADD_FAILURE() << "socket: " << std::strerror(errno);
    return -1;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, backlog) != 0) {
    ADD_FAILURE() << "cannot listen at " << path << ": " << std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace radiolet::test
