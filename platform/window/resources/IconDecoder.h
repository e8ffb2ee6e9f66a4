#pragma once
// Turns one icon image (a device-independent bitmap: header, palette, colour bits, AND mask)
// into 0xAARRGGBB pixels with row 0 at the top.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::window {

struct DecodedIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // width * height pixels
};

// Reads 1, 4 and 8 bits per pixel with a palette, and 24 and 32 bits uncompressed. A pixel whose
// mask bit is set is transparent (0); with 32 bits the pixels' own alpha is used instead when
// any pixel has one. False for a truncated or unsupported image (PNG-compressed entries among
// them); out is then unspecified.
bool decodeIconImage(const std::uint8_t* data, std::size_t size, DecodedIcon& out);

}  // namespace plat::window
