#pragma once
// A cursor over a bounded range of little-endian bytes. Every read checks the bounds first and
// fails instead of reading past the end; after a failure the cursor stays where it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::window {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  // Bytes read so far, counted from the start of the range.
  std::size_t offset() const { return m_offset; }
  // Bytes left after the cursor.
  std::size_t remaining() const { return m_size - m_offset; }

  bool u8(std::uint8_t& value);
  bool u16(std::uint16_t& value);
  bool u32(std::uint32_t& value);
  bool i16(short& value);
  bool skip(std::size_t count);
  // Moves to the next multiple of `alignment` from the start of the range.
  bool align(std::size_t alignment);
  // Copies count bytes.
  bool bytes(std::size_t count, std::vector<std::uint8_t>& out);
  // A zero-terminated UTF-16 string; the terminator is read but not stored.
  bool string(std::u16string& out);
  // Reads the 16-bit word at the cursor without moving.
  bool peek16(std::uint16_t& value) const;

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

}  // namespace plat::window
