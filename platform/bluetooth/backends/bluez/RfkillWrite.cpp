#include "RfkillWrite.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bluetooth/rfkill/RfkillRecord.h"

namespace plat::bluetooth::bluez {

namespace {

using Write = rfkill::Device::Write;

// How long a stand-in may take to greet a new opener before the write goes out anyway.
constexpr int kGreetingMs = 1000;

bool isPermissionError(int error) { return error == EACCES || error == EPERM; }

std::array<unsigned char, rfkill::kRecordSize> changeAllRecord(bool soft) {
  std::array<unsigned char, rfkill::kRecordSize> bytes{};
  const std::uint32_t idx = 0;
  std::memcpy(bytes.data(), &idx, sizeof(idx));
  bytes[4] = rfkill::kTypeBluetooth;
  bytes[5] = rfkill::kOpChangeAll;
  bytes[6] = soft ? 1 : 0;
  bytes[7] = 0;
  return bytes;
}

int openSocket(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) {
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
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

}  // namespace

Write writeBluetoothSoftBlock(const std::string& path, bool soft) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return Write::Failed;
  }
  const bool socket = S_ISSOCK(info.st_mode);
  const int fd = socket ? openSocket(path) : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return isPermissionError(errno) ? Write::NotAllowed : Write::Failed;
  }
  const auto record = changeAllRecord(soft);
  Write outcome = Write::Failed;
  for (;;) {
    // A stand-in that refuses writes must not end the process with SIGPIPE.
    const ssize_t put =
        socket ? send(fd, record.data(), record.size(), MSG_NOSIGNAL) : ::write(fd, record.data(), record.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put == static_cast<ssize_t>(record.size())) {
      outcome = Write::Written;
    } else if (put < 0 && (isPermissionError(errno) || errno == EPIPE)) {
      outcome = Write::NotAllowed;
    }
    break;
  }
  ::close(fd);
  return outcome;
}

}  // namespace plat::bluetooth::bluez
