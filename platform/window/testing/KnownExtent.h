#pragma once
// Bytes a test builds in memory (a dialog template it assembles) made readable as a resource: the
// dialog calls accept a template only inside a resource's extent (window/resources/ResourceExtent.h).
#include <cstddef>
#include <cstdint>

namespace plat::window::testing {

// Makes [begin, begin + size) known to resourceExtent for the object's lifetime; the bytes must outlive
// it. Where ranges overlap, the latest registration wins.
class KnownExtent {
 public:
  KnownExtent(const void* begin, std::size_t size);
  ~KnownExtent();
  KnownExtent(const KnownExtent&) = delete;
  KnownExtent& operator=(const KnownExtent&) = delete;

 private:
  const std::uint8_t* m_begin;
  std::size_t m_size;
};

}  // namespace plat::window::testing
