#pragma once
// One record of the kernel's rfkill device, as read from it and written to it. Only the first 8 bytes
// carry what we use; newer kernels append more (the reasons for a hard block), which is ignored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat::bluetooth::rfkill {

// The device's record types and operations (the numbers of the kernel's interface).
enum : std::uint8_t { kTypeAll = 0, kTypeWlan = 1, kTypeBluetooth = 2 };
enum : std::uint8_t { kOpAdd = 0, kOpDel = 1, kOpChange = 2, kOpChangeAll = 3 };

// The length of the part we read and the exact length we write.
inline constexpr std::size_t kRecordSize = 8;

struct Record {
  std::uint32_t idx = 0;
  std::uint8_t type = 0;
  std::uint8_t op = 0;
  bool soft = false;
  bool hard = false;
};

// The record in the bytes of one read, or nothing when fewer than 8 bytes came (a record cut short).
std::optional<Record> parseRecord(const unsigned char* data, std::size_t size);

// The 8 bytes that set the soft block of every Bluetooth device: {idx 0, change all, type Bluetooth, soft,
// hard 0}.
std::array<unsigned char, kRecordSize> softBlockRecord(bool soft);

}  // namespace plat::bluetooth::rfkill
