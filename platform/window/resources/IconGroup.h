#pragma once
// An icon group resource: the directory of the images an icon comes in, and the choice of
// the image that fits a requested size best.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::window {

struct IconGroupEntry {
  int width = 0;  // pixels; a stored 0 means 256
  int height = 0;
  int bitCount = 0;
  std::uint16_t iconId = 0;  // the RT_ICON resource holding the image
};

// Reads the group's directory; false when it is truncated, not an icon group, or empty.
bool parseIconGroup(const std::uint8_t* data, std::size_t size, std::vector<IconGroupEntry>& out);

// Index into entries (which must not be empty) of the best image for cx by cy: an exact size
// first, else the smallest image at least that large, else the largest; among equal sizes the
// most colours. A size of 0 takes the other one's value; both 0 take the first entry.
std::size_t bestIconEntry(const std::vector<IconGroupEntry>& entries, int cx, int cy);

}  // namespace plat::window
