#include "ByteReader.h"

namespace plat::window {

bool ByteReader::u8(std::uint8_t& value) {
  if (remaining() < 1) return false;
  value = data_[offset_++];
  return true;
}

bool ByteReader::peek16(std::uint16_t& value) const {
  if (remaining() < 2) return false;
  value = static_cast<std::uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
  return true;
}

bool ByteReader::u16(std::uint16_t& value) {
  if (!peek16(value)) return false;
  offset_ += 2;
  return true;
}

bool ByteReader::u32(std::uint32_t& value) {
  if (remaining() < 4) return false;
  const std::uint8_t* p = data_ + offset_;
  value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  offset_ += 4;
  return true;
}

bool ByteReader::i16(short& value) {
  std::uint16_t raw = 0;
  if (!u16(raw)) return false;
  value = static_cast<short>(raw);
  return true;
}

bool ByteReader::skip(std::size_t count) {
  if (remaining() < count) return false;
  offset_ += count;
  return true;
}

bool ByteReader::align(std::size_t alignment) {
  const std::size_t past = offset_ % alignment;
  return past == 0 || skip(alignment - past);
}

bool ByteReader::bytes(std::size_t count, std::vector<std::uint8_t>& out) {
  if (remaining() < count) return false;
  out.assign(data_ + offset_, data_ + offset_ + count);
  offset_ += count;
  return true;
}

bool ByteReader::string(std::u16string& out) {
  std::u16string text;
  std::size_t at = offset_;
  for (;;) {
    if (size_ - at < 2) return false;  // ends before its terminator
    const auto unit = static_cast<char16_t>(data_[at] | (data_[at + 1] << 8));
    at += 2;
    if (unit == 0) break;
    text.push_back(unit);
  }
  out = std::move(text);
  offset_ = at;
  return true;
}

}  // namespace plat::window
