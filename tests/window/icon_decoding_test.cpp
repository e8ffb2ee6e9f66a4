// Icon images decoded from bitmaps built here with known pixels, the group directory, and the
// choice of the image that fits a requested size.
#include <gtest/gtest.h>

#include "LittleEndian.h"
#include "resources/IconDecoder.h"
#include "resources/IconGroup.h"

namespace {

using plat::window::bestIconEntry;
using plat::window::DecodedIcon;
using plat::window::decodeIconImage;
using plat::window::IconGroupEntry;
using plat::window::parseIconGroup;
using radiolet_test::Bytes;
using radiolet_test::exactCopy;

void infoHeader(Bytes& b, int width, int height, int bits, std::uint32_t colours) {
  b.u32(40).u32(width).u32(height * 2).u16(1).u16(bits).u32(0).u32(0).u32(0).u32(0).u32(colours).u32(0);
}

// Mask rows (bottom-up), one 32-bit padded row each; bit set = transparent.
void maskRows(Bytes& b, const std::vector<std::uint8_t>& firstBytesBottomUp) {
  for (std::uint8_t first : firstBytesBottomUp) {
    b.u8(first).u8(0).u8(0).u8(0);
  }
}

// A 3 by 2 image, 4 bits per pixel. Top row: palette 1, 2, 3; bottom row: 4, 5, 15.
// The mask makes the top row's last pixel transparent. Rows are stored bottom-up and padded
// to four bytes, which a 3-pixel, 4-bit row (12 bits) needs.
Bytes fourBitImage() {
  Bytes b;
  infoHeader(b, 3, 2, 4, 16);
  for (std::uint32_t i = 0; i < 16; ++i) {
    b.u8(static_cast<std::uint8_t>(i)).u8(0x10).u8(0x20).u8(0);  // B, G, R
  }
  b.u8(0x45).u8(0xF0).u8(0).u8(0);  // bottom row: 4 5 | 15 (pad)
  b.u8(0x12).u8(0x30).u8(0).u8(0);  // top row: 1 2 | 3
  maskRows(b, {0x00, 0x20});        // bottom: none; top: third pixel
  return b;
}

std::uint32_t paletteColour(std::uint32_t index) { return 0xFF000000u | 0x201000u | index; }

TEST(IconDecoding, FourBitImageWithPaletteAndMask) {
  const Bytes b = fourBitImage();
  DecodedIcon icon;
  ASSERT_TRUE(decodeIconImage(b.data.data(), b.data.size(), icon));
  EXPECT_EQ(icon.width, 3);
  EXPECT_EQ(icon.height, 2);
  const std::vector<std::uint32_t> expected = {
      paletteColour(1), paletteColour(2), 0u,                 // top row, last pixel masked
      paletteColour(4), paletteColour(5), paletteColour(15),  // bottom row
  };
  EXPECT_EQ(icon.argb, expected);
}

TEST(IconDecoding, OtherDepths) {
  struct Case {
    const char* what;
    Bytes image;
    std::vector<std::uint32_t> expected;  // 2 by 1 pixels
  };
  std::vector<Case> cases;
  {
    Bytes b;
    infoHeader(b, 2, 1, 1, 0);
    b.u32(0x000000FF).u32(0x00FFFFFF);  // black, white (B, G, R, 0)
    b.u8(0x40).u8(0).u8(0).u8(0);       // pixels 0, 1
    maskRows(b, {0x00});
    cases.push_back({"1 bit", b, {0xFF0000FFu, 0xFFFFFFFFu}});
  }
  {
    Bytes b;
    infoHeader(b, 2, 1, 8, 3);  // a short palette: index 7 is past it
    b.u32(0x00112233).u32(0x00445566).u32(0x00778899);
    b.u8(2).u8(7).u8(0).u8(0);
    maskRows(b, {0x00});
    cases.push_back({"8 bits, short palette", b, {0xFF778899u, 0xFF000000u}});
  }
  {
    Bytes b;
    infoHeader(b, 2, 1, 24, 0);
    b.u8(0x01).u8(0x02).u8(0x03).u8(0x04).u8(0x05).u8(0x06).u8(0).u8(0);  // B G R, B G R, pad
    maskRows(b, {0x40});                                                  // second pixel transparent
    cases.push_back({"24 bits", b, {0xFF030201u, 0u}});
  }
  {
    Bytes b;
    infoHeader(b, 2, 1, 32, 0);
    b.u32(0x80102030).u32(0x00405060);  // own alpha: the mask is not used
    maskRows(b, {0xC0});
    cases.push_back({"32 bits with alpha", b, {0x80102030u, 0x00405060u}});
  }
  {
    Bytes b;
    infoHeader(b, 2, 1, 32, 0);
    b.u32(0x00102030).u32(0x00405060);  // no alpha anywhere: the mask decides
    maskRows(b, {0x80});
    cases.push_back({"32 bits without alpha", b, {0u, 0xFF405060u}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodedIcon icon;
    ASSERT_TRUE(decodeIconImage(c.image.data.data(), c.image.data.size(), icon));
    EXPECT_EQ(icon.width, 2);
    EXPECT_EQ(icon.height, 1);
    EXPECT_EQ(icon.argb, c.expected);
  }
}

TEST(IconDecoding, BadImagesFail) {
  struct Case {
    const char* what;
    Bytes image;
  };
  auto edit = [](std::size_t at, std::uint32_t value) {
    Bytes b = fourBitImage();
    for (int i = 0; i < 4; ++i) {
      b.data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return b;
  };
  const Case cases[] = {
      {"a PNG image",
       [] {
         Bytes b;
         b.u8(0x89).u8('P').u8('N').u8('G').u32(0x0A1A0A0D).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
         b.u32(0).u32(0).u32(0);
         return b;
       }()},
      {"an odd doubled height", edit(8, 3)},
      {"a zero width", edit(4, 0)},
      {"a negative width", edit(4, 0xFFFFFFFF)},
      {"a huge width", edit(4, 100000)},
      {"compressed", edit(16, 2)},
      {"2 bits per pixel",
       [] {
         Bytes b = fourBitImage();
         b.data[14] = 2;
         return b;
       }()},
      {"a header size past the data", edit(0, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto copy = exactCopy(c.image.data, c.image.data.size());
    DecodedIcon icon;
    EXPECT_FALSE(decodeIconImage(copy.get(), c.image.data.size(), icon));
  }
  const Bytes whole = fourBitImage();
  for (std::size_t n = 0; n < whole.data.size(); ++n) {
    auto copy = exactCopy(whole.data, n);
    DecodedIcon icon;
    EXPECT_FALSE(decodeIconImage(copy.get(), n, icon)) << "prefix of " << n << " bytes";
  }
}

Bytes group(const std::vector<IconGroupEntry>& entries) {
  Bytes b;
  b.u16(0).u16(1).u16(static_cast<std::uint16_t>(entries.size()));
  for (const auto& e : entries) {
    b.u8(static_cast<std::uint8_t>(e.width % 256)).u8(static_cast<std::uint8_t>(e.height % 256)).u8(0).u8(0);
    b.u16(1).u16(static_cast<std::uint16_t>(e.bitCount)).u32(100).u16(e.iconId);
  }
  return b;
}

TEST(IconGroupDirectory, ReadsEntriesAndRefusesDamage) {
  const Bytes b = group({{32, 32, 4, 1}, {256, 256, 32, 7}});
  std::vector<IconGroupEntry> entries;
  ASSERT_TRUE(parseIconGroup(b.data.data(), b.data.size(), entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].width, 32);
  EXPECT_EQ(entries[0].bitCount, 4);
  EXPECT_EQ(entries[0].iconId, 1);
  EXPECT_EQ(entries[1].width, 256) << "a stored 0 is 256";
  EXPECT_EQ(entries[1].iconId, 7);

  for (std::size_t n = 0; n < b.data.size(); ++n) {
    auto copy = exactCopy(b.data, n);
    EXPECT_FALSE(parseIconGroup(copy.get(), n, entries)) << "prefix of " << n << " bytes";
  }
  Bytes cursors = b;
  cursors.data[2] = 2;
  EXPECT_FALSE(parseIconGroup(cursors.data.data(), cursors.data.size(), entries)) << "a cursor group";
  const Bytes empty = group({});
  EXPECT_FALSE(parseIconGroup(empty.data.data(), empty.data.size(), entries)) << "no images";
}

TEST(IconGroupDirectory, BestFitRule) {
  const std::vector<IconGroupEntry> entries = {
      {32, 32, 4, 1}, {16, 16, 4, 2}, {48, 48, 4, 3}, {32, 32, 8, 4}, {64, 32, 4, 5}};
  struct Case {
    int cx, cy;
    std::uint16_t id;
  };
  const Case cases[] = {
      {32, 32, 4},    // exact size, most colours
      {16, 16, 2},    // exact
      {20, 20, 4},    // smallest large enough, most colours
      {40, 40, 3},    // smallest large enough
      {64, 32, 5},    // exact, not square
      {60, 20, 5},    // only that one is wide enough
      {100, 100, 3},  // none large enough: the largest by area
      {0, 16, 2},     // a zero side takes the other's value
      {0, 0, 1},      // both zero: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    EXPECT_EQ(entries[bestIconEntry(entries, c.cx, c.cy)].iconId, c.id);
  }
}

}  // namespace
