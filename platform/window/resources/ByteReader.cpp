/*
 * Builds values byte by byte, lowest first, so neither the host's byte order nor the data's
 * alignment matters. Lengths are checked against what remains before m_offset moves, which keeps
 * it within m_size and the subtraction in remaining() from wrapping.
 */
#include "ByteReader.h"

namespace plat::window {

bool ByteReader::u8(std::uint8_t& value) {
  if (remaining() < 1) {
    return false;
  }
  value = m_data[m_offset++];
  return true;
}

bool ByteReader::peek16(std::uint16_t& value) const {
  if (remaining() < 2) {
    return false;
  }
  value = static_cast<std::uint16_t>(m_data[m_offset] | (m_data[m_offset + 1] << 8));
  return true;
}

bool ByteReader::u16(std::uint16_t& value) {
  if (!peek16(value)) {
    return false;
  }
  m_offset += 2;
  return true;
}

bool ByteReader::u32(std::uint32_t& value) {
  if (remaining() < 4) {
    return false;
  }
  const std::uint8_t* p = m_data + m_offset;
  // Widened before shifting: a top byte of 0x80 or more would not fit a signed int after a shift
  // by 24.
  value = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
          (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  m_offset += 4;
  return true;
}

bool ByteReader::i16(short& value) {
  std::uint16_t raw = 0;
  if (!u16(raw)) {
    return false;
  }
  value = static_cast<short>(raw);
  return true;
}

bool ByteReader::skip(std::size_t count) {
  if (remaining() < count) {
    return false;
  }
  m_offset += count;
  return true;
}

bool ByteReader::align(std::size_t alignment) {
  // At offset 18 with alignment 4, past is 2 and two bytes are skipped. The alignment must not be
  // zero, as it divides.
  const std::size_t past = m_offset % alignment;
  return past == 0 || skip(alignment - past);
}

bool ByteReader::bytes(std::size_t count, std::vector<std::uint8_t>& out) {
  if (remaining() < count) {
    return false;
  }
  out.assign(m_data + m_offset, m_data + m_offset + count);
  m_offset += count;
  return true;
}

bool ByteReader::string(std::u16string& out) {
  // Text and position stay local until the terminator is found, so a failure leaves out and
  // m_offset untouched.
  std::u16string text;
  std::size_t at = m_offset;
  for (;;) {
    if (m_size - at < 2) {
      return false;  // ends before its terminator
    }
    const auto unit = static_cast<char16_t>(m_data[at] | (m_data[at + 1] << 8));
    at += 2;
    if (unit == 0) {
      break;
    }
    text.push_back(unit);
  }
  out = std::move(text);
  m_offset = at;
  return true;
}

}  // namespace plat::window
