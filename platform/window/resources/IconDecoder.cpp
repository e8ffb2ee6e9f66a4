/*
 * Decodes an uncompressed icon bitmap by moving one bounds-checked reader through the header and
 * palette, then switching to raw pointers for the pixels. That switch relies on one earlier check
 * that the colour rows and the mask rows both fit in what remains. The first pass converts colours
 * through colourAt and notes whether a 32-bit image carries alpha; a second pass applies the mask
 * only when it does not. The result is built locally and moved to the caller's object at the end,
 * so a failed decode leaves that object untouched.
 */
#include "IconDecoder.h"

#include "ByteReader.h"

namespace plat::window {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kUncompressed = 0;
// Icons are at most 256 pixels square; the limit also keeps every size computation small.
constexpr int kLargestSide = 256;

// Bytes per row, padded to a multiple of four: 33 pixels at 1 bit round up to two 32-bit words, so
// 8 bytes.
std::size_t stride(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

std::uint32_t opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

// The colour of pixel x of a bottom-up row, 0xFFRRGGBB (or with its own alpha for 32 bits).
std::uint32_t colourAt(const std::uint8_t* row, int x, int bits, const std::vector<std::uint32_t>& palette) {
  switch (bits) {
    case 1:
    case 4:
    case 8: {
      // The leftmost pixel sits in the highest bits of its byte. With 4 bits and x = 3, bit is 12,
      // so byte 1 is shifted by 0 and its low half is the index.
      const std::size_t bit = static_cast<std::size_t>(x) * bits;
      const int shift = 8 - bits - static_cast<int>(bit % 8);
      const std::size_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
      // An index past a short palette shows as black rather than reading beyond it.
      return index < palette.size() ? palette[index] : opaque(0, 0, 0);
    }
    case 24: {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
      return opaque(p[2], p[1], p[0]);
    }
    // Only 32 bits reaches this case, because decodeIconImage rejects every depth not listed
    // there.
    default: {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
      return (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[2]) << 16) |
             (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
    }
  }
}

}  // namespace

bool decodeIconImage(const std::uint8_t* data, std::size_t size, DecodedIcon& out) {
  if (data == nullptr) {
    return false;
  }
  ByteReader in(data, size);
  std::uint32_t headerSize = 0, compression = 0, imageSize = 0, coloursUsed = 0;
  std::int32_t width = 0, doubledHeight = 0;
  std::uint16_t planes = 0, bits = 0;
  std::uint32_t rawWidth = 0, rawHeight = 0;
  if (!in.u32(headerSize) || !in.u32(rawWidth) || !in.u32(rawHeight) || !in.u16(planes) || !in.u16(bits) ||
      !in.u32(compression) || !in.u32(imageSize) || !in.skip(8) || !in.u32(coloursUsed)) {
    return false;
  }
  width = static_cast<std::int32_t>(rawWidth);
  doubledHeight = static_cast<std::int32_t>(rawHeight);
  // The height counts the colour bits and the mask, one above the other, both bottom-up.
  if (headerSize < kInfoHeaderSize || compression != kUncompressed || width <= 0 || width > kLargestSide ||
      doubledHeight <= 0 || doubledHeight % 2 != 0 || doubledHeight / 2 > kLargestSide) {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return false;
  }
  const int height = doubledHeight / 2;
  // The fields read so far take 36 bytes and headerSize is at least 40, so the subtraction cannot
  // wrap. A longer header is skipped whole, which leaves the reader at the palette.
  if (!in.skip(headerSize - (in.offset()))) {
    return false;
  }

  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    const std::uint32_t full = 1u << bits;
    // A count of zero means a full palette, and a larger count is capped at what the depth can
    // index: 16 entries for 4 bits.
    const std::uint32_t entries = (coloursUsed == 0 || coloursUsed > full) ? full : coloursUsed;
    palette.resize(entries);
    for (std::uint32_t& colour : palette) {
      std::uint8_t b = 0, g = 0, r = 0;
      if (!in.u8(b) || !in.u8(g) || !in.u8(r) || !in.skip(1)) {
        return false;
      }
      colour = opaque(r, g, b);
    }
  }
  const std::size_t colourStride = stride(width, bits);
  const std::size_t maskStride = stride(width, 1);
  // The row loops below do no bounds checks of their own, so this must come before them. The side
  // limit keeps the product small, at most (1024 + 32) * 256 bytes.
  if (in.remaining() < (colourStride + maskStride) * static_cast<std::size_t>(height)) {
    return false;
  }
  const std::uint8_t* colours = data + in.offset();
  const std::uint8_t* mask = colours + colourStride * height;

  DecodedIcon result;
  result.width = width;
  result.height = height;
  result.argb.resize(static_cast<std::size_t>(width) * height);
  bool anyAlpha = false;
  for (int y = 0; y < height; ++y) {
    const std::size_t fromBottom = static_cast<std::size_t>(height - 1 - y);
    const std::uint8_t* colourRow = colours + fromBottom * colourStride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colourAt(colourRow, x, bits, palette);
      if (bits == 32 && (c >> 24) != 0) {
        anyAlpha = true;
      }
      result.argb[static_cast<std::size_t>(y) * width + x] = c;
    }
  }
  // Depths below 32 always arrive here, since anyAlpha is set only for 32 bits. A 32-bit image
  // whose alpha bytes are all zero would otherwise come out invisible, so its unmasked pixels are
  // made opaque.
  if (!anyAlpha) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* maskRow = mask + static_cast<std::size_t>(height - 1 - y) * maskStride;
      for (int x = 0; x < width; ++x) {
        std::uint32_t& pixel = result.argb[static_cast<std::size_t>(y) * width + x];
        const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
        pixel = transparent ? 0u : (pixel | 0xFF000000u);
      }
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace plat::window
