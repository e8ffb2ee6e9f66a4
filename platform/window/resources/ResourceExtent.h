#pragma once
// Which bytes a pointer into loaded resources may be read through, so that readers of
// resource data (dialog templates, icons) never run past the resource.
#include <cstddef>
#include <cstdint>

namespace plat::window {

// True when p points into (or at the start of) a resource that LoadResource gives or a range
// registered with KnownExtent; then *begin and *size are that whole resource or range. False
// for any other pointer, *begin and *size left alone.
bool resourceExtent(const void* p, const std::uint8_t** begin, std::size_t* size);

// Makes a range of bytes built in memory (a template a test or caller assembles) known to
// resourceExtent for the object's lifetime. The bytes must outlive the object.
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

}  // namespace plat::window
