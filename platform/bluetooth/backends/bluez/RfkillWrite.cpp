#include "RfkillWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bluetooth/rfkill/RfkillRecord.h"
#include "bluetooth/rfkill/StandIn.h"

namespace plat::bluetooth::bluez {

namespace {

using Write = rfkill::Device::Write;

bool isPermissionError(int error) { return error == EACCES || error == EPERM; }

// Bytes 0 to 3 hold the index, then come type, operation, soft and hard: a block has 1 in byte 6,
// an unblock 0.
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

}  // namespace

Write writeBluetoothSoftBlock(const std::string& path, bool soft) {
  int fd = -1;
  bool standIn = false;
  switch (rfkill::nodeAt(path)) {
    case rfkill::Node::Rfkill:
      fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      break;
    case rfkill::Node::NotADevice:
      if (!rfkill::standin::available()) {
        return Write::Failed;
      }
      standIn = true;
      fd = rfkill::standin::hook::openToWrite(path);
      break;
    case rfkill::Node::Missing:
    case rfkill::Node::OtherDevice:
      return Write::Failed;
  }
  if (fd < 0) {
    // errno is still that of whichever open ran above, so no other call may come in between.
    return isPermissionError(errno) ? Write::NotAllowed : Write::Failed;
  }
  const auto record = changeAllRecord(soft);
  Write outcome = Write::Failed;
  for (;;) {
    const ssize_t put = standIn ? rfkill::standin::hook::write(fd, record.data(), record.size())
                                : ::write(fd, record.data(), record.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    // Only a record taken whole counts; a short write stays Failed and is not continued.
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
