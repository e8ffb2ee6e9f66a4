#pragma once
// Building and reading little-endian byte strings in tests, independently of the reader
// under test.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace radiolet_test {

// Appends fields the way resource files lay them out.
class Bytes {
 public:
  Bytes& u8(std::uint8_t v) {
    data.push_back(v);
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // A zero-terminated UTF-16 string.
  Bytes& str(const std::u16string& s) {
    for (char16_t c : s) {
      u16(c);
    }
    return u16(0);
  }
  Bytes& ordinal(std::uint16_t v) { return u16(0xFFFF).u16(v); }
  Bytes& align4() {
    while (data.size() % 4 != 0) {
      u8(0);
    }
    return *this;
  }
  Bytes& append(const std::vector<std::uint8_t>& more) {
    data.insert(data.end(), more.begin(), more.end());
    return *this;
  }
  std::vector<std::uint8_t> data;
};

// Reads fields from [p, p + size), throwing when a read would pass the end.
class Reader {
 public:
  Reader(const std::uint8_t* p, std::size_t size) : m_p(p), m_size(size) {}
  std::size_t offset() const { return m_at; }
  std::size_t size() const { return m_size; }
  void seek(std::size_t at) {
    if (at > m_size) {
      throw std::out_of_range("seek past the end");
    }
    m_at = at;
  }
  std::uint8_t u8() {
    need(1);
    return m_p[m_at++];
  }
  std::uint16_t u16() {
    std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() {
    std::uint32_t lo = u16();
    return lo | (static_cast<std::uint32_t>(u16()) << 16);
  }
  short i16() { return static_cast<short>(u16()); }
  std::u16string str() {
    std::u16string s;
    for (char16_t c = u16(); c != 0; c = u16()) {
      s.push_back(c);
    }
    return s;
  }
  void align4() { seek((m_at + 3) & ~std::size_t{3}); }

 private:
  void need(std::size_t n) const {
    if (m_size - m_at < n) {
      throw std::out_of_range("read past the end");
    }
  }
  const std::uint8_t* m_p;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// A heap copy of exactly n bytes, so that a read past its end is an error the address
// sanitizer reports.
inline std::unique_ptr<std::uint8_t[]> exactCopy(const std::vector<std::uint8_t>& from, std::size_t n) {
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[n]);
  for (std::size_t i = 0; i < n; ++i) {
    copy[i] = from[i];
  }
  return copy;
}

}  // namespace radiolet_test
