#include "RfkillWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "RfkillDevice.h"
#include "RfkillRecord.h"
#include "StandIn.h"

namespace plat::bluetooth::rfkill {

namespace {

bool isPermissionError(int error) { return error == EACCES || error == EPERM; }

}  // namespace

Write writeBluetoothSoftBlock(const std::string& path, bool soft) {
  int fd = -1;
  bool standIn = false;
  switch (nodeAt(path)) {
    case Node::Rfkill:
      fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      break;
    case Node::NotADevice:
      if (!standin::available()) {
        return Write::Failed;
      }
      standIn = true;
      fd = standin::hook::openToWrite(path);
      break;
    case Node::Missing:
    case Node::OtherDevice:
      return Write::Failed;
  }
  if (fd < 0) {
    return isPermissionError(errno) ? Write::NotAllowed : Write::Failed;
  }
  // With soft false the bytes are 0 0 0 0 2 3 0 0.
  const auto record = softBlockRecord(soft);
  Write outcome = Write::Failed;
  for (;;) {
    const ssize_t put =
        standIn ? standin::hook::write(fd, record.data(), record.size()) : ::write(fd, record.data(), record.size());
    // Interrupted before anything was written, so the whole record goes again.
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // A short write, say 4 of 8 bytes, matches neither branch and stays Failed.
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

}  // namespace plat::bluetooth::rfkill
