/*
 * Parses an icon group's directory into entries, then picks the one to load for a requested size.
 * Parsing fills a local vector and hands it over only when every announced entry was read.
 * Selection makes a single pass that tracks three candidates, and better settles contests within
 * each of them.
 */
#include "IconGroup.h"

#include "ByteReader.h"

namespace plat::window {
namespace {

constexpr std::uint16_t kIconType = 1;

long long area(const IconGroupEntry& e) { return static_cast<long long>(e.width) * e.height; }

// True when a is a better pick than b among images of the same standing.
bool better(const IconGroupEntry& a, const IconGroupEntry& b, bool preferSmaller) {
  if (area(a) != area(b)) {
    return preferSmaller ? area(a) < area(b) : area(a) > area(b);
  }
  // Equal on both counts gives false, so the entry listed first keeps its place.
  return a.bitCount > b.bitCount;
}

}  // namespace

bool parseIconGroup(const std::uint8_t* data, std::size_t size, std::vector<IconGroupEntry>& out) {
  if (data == nullptr) {
    return false;
  }
  ByteReader in(data, size);
  std::uint16_t reserved = 0, type = 0, count = 0;
  if (!in.u16(reserved) || !in.u16(type) || !in.u16(count) || type != kIconType || count == 0) {
    return false;
  }
  std::vector<IconGroupEntry> entries(count);
  for (IconGroupEntry& e : entries) {
    std::uint8_t width = 0, height = 0;
    std::uint16_t planes = 0, bitCount = 0;
    std::uint32_t bytes = 0;
    // Width, height, colour count, reserved, planes, bits per pixel, size, id.
    if (!in.u8(width) || !in.u8(height) || !in.skip(2) || !in.u16(planes) || !in.u16(bitCount) || !in.u32(bytes) ||
        !in.u16(e.iconId)) {
      return false;
    }
    e.width = width == 0 ? 256 : width;
    e.height = height == 0 ? 256 : height;
    e.bitCount = bitCount;
  }
  out = std::move(entries);
  return true;
}

std::size_t bestIconEntry(const std::vector<IconGroupEntry>& entries, int cx, int cy) {
  if (cx == 0 && cy == 0) {
    return 0;
  }
  if (cx == 0) {
    cx = cy;
  }
  if (cy == 0) {
    cy = cx;
  }
  // For exact and larger, entries.size() means nothing found yet; largest can start at 0 because
  // the list must not be empty.
  std::size_t exact = entries.size(), larger = entries.size(), largest = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IconGroupEntry& e = entries[i];
    if (e.width == cx && e.height == cy) {
      if (exact == entries.size() || better(e, entries[exact], true)) {
        exact = i;
      }
    } else if (e.width >= cx && e.height >= cy) {
      if (larger == entries.size() || better(e, entries[larger], true)) {
        larger = i;
      }
    }
    // Tracked for every entry as the last resort. With sides 32, 48 and 64, a request for 40
    // yields 48, while a request for 100 yields 64.
    if (better(e, entries[largest], false)) {
      largest = i;
    }
  }
  if (exact != entries.size()) {
    return exact;
  }
  if (larger != entries.size()) {
    return larger;
  }
  return largest;
}

}  // namespace plat::window
