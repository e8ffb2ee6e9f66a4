#include "RfkillRecord.h"

#include <cstring>

namespace plat::bluetooth::rfkill {

std::optional<Record> parseRecord(const unsigned char* data, std::size_t size) {
  if (data == nullptr || size < kRecordSize) {
    return std::nullopt;
  }
  Record record;
  // The index is in the machine's own byte order, as the kernel writes it.
  std::memcpy(&record.idx, data, sizeof(record.idx));
  record.type = data[4];
  record.op = data[5];
  // Any non-zero byte is a block: the kernel writes 1, and nothing else means "free".
  record.soft = data[6] != 0;
  record.hard = data[7] != 0;
  return record;
}

std::array<unsigned char, kRecordSize> softBlockRecord(bool soft) {
  std::array<unsigned char, kRecordSize> bytes{};
  bytes[4] = kTypeBluetooth;
  bytes[5] = kOpChangeAll;
  bytes[6] = soft ? 1 : 0;
  return bytes;
}

}  // namespace plat::bluetooth::rfkill
