#include "DialogTemplate.h"

#include <algorithm>

#include "ByteReader.h"
#include "platform/styles.h"

namespace plat::window {
namespace {

constexpr std::uint16_t kOrdinalMark = 0xFFFF;
// The first two words of an extended template: its version, then the mark.
constexpr std::uint16_t kExtendedVersion = 1;
// The least an item can take: its fixed head plus one word each for class, title and data.
constexpr std::size_t kSmallestStandardItem = 18 + 2 + 2 + 2;
constexpr std::size_t kSmallestExtendedItem = 24 + 2 + 2 + 2;

// A menu or class field: 0x0000 for none, 0xFFFF then an ordinal, or a string.
bool readMenuOrClass(ByteReader& in, NameOrOrdinal& out) {
  std::uint16_t first = 0;
  if (!in.peek16(first)) {
    return false;
  }
  if (first == 0) {
    out = NameOrOrdinal{};
    return in.skip(2);
  }
  if (first == kOrdinalMark) {
    out.kind = NameOrOrdinal::Kind::Ordinal;
    return in.skip(2) && in.u16(out.ordinal);
  }
  out.kind = NameOrOrdinal::Kind::Name;
  return in.string(out.name);
}

// An item's title: an ordinal (a resource id, for an icon static) or a string; an empty string
// is no title.
bool readItemText(ByteReader& in, NameOrOrdinal& out) {
  std::uint16_t first = 0;
  if (!in.peek16(first)) {
    return false;
  }
  if (first == kOrdinalMark) {
    out.kind = NameOrOrdinal::Kind::Ordinal;
    return in.skip(2) && in.u16(out.ordinal);
  }
  if (!in.string(out.name)) {
    return false;
  }
  out.kind = out.name.empty() ? NameOrOrdinal::Kind::None : NameOrOrdinal::Kind::Name;
  return true;
}

// Creation data: a word giving the number of bytes that follow it (in both forms of template),
// then those bytes.
bool readCreationData(ByteReader& in, std::vector<std::uint8_t>& out) {
  std::uint16_t count = 0;
  if (!in.u16(count)) {
    return false;
  }
  if (count == 0) {
    out.clear();
    return true;
  }
  return in.bytes(count, out);
}

bool readHeadStandard(ByteReader& in, DialogTemplate& out, std::uint16_t& count) {
  return in.u32(out.style) && in.u32(out.exStyle) && in.u16(count) && in.i16(out.x) && in.i16(out.y) &&
         in.i16(out.cx) && in.i16(out.cy);
}

bool readHeadExtended(ByteReader& in, DialogTemplate& out, std::uint16_t& count) {
  return in.skip(4) && in.u32(out.helpId) && in.u32(out.exStyle) && in.u32(out.style) && in.u16(count) &&
         in.i16(out.x) && in.i16(out.y) && in.i16(out.cx) && in.i16(out.cy);
}

bool readFont(ByteReader& in, DialogTemplate& out) {
  out.hasFont = (out.style & DS_SETFONT) != 0;
  if (!out.hasFont) {
    return true;
  }
  if (!in.u16(out.pointSize)) {
    return false;
  }
  if (out.extended) {
    std::uint8_t italic = 0;
    if (!(in.u16(out.fontWeight) && in.u8(italic) && in.u8(out.fontCharset))) {
      return false;
    }
    out.fontItalic = italic != 0;
  }
  return in.string(out.face);
}

bool readItemStandard(ByteReader& in, DialogItem& item) {
  std::uint16_t id = 0;
  if (!(in.align(4) && in.u32(item.style) && in.u32(item.exStyle) && in.i16(item.x) && in.i16(item.y) &&
        in.i16(item.cx) && in.i16(item.cy) && in.u16(id))) {
    return false;
  }
  item.id = id;
  return readMenuOrClass(in, item.windowClass) && readItemText(in, item.text) &&
         readCreationData(in, item.creationData);
}

bool readItemExtended(ByteReader& in, DialogItem& item) {
  if (!(in.align(4) && in.u32(item.helpId) && in.u32(item.exStyle) && in.u32(item.style) && in.i16(item.x) &&
        in.i16(item.y) && in.i16(item.cx) && in.i16(item.cy) && in.u32(item.id))) {
    return false;
  }
  return readMenuOrClass(in, item.windowClass) && readItemText(in, item.text) &&
         readCreationData(in, item.creationData);
}

bool isExtended(const std::uint8_t* data, std::size_t size) {
  ByteReader in(data, size);
  std::uint16_t version = 0, mark = 0;
  return in.u16(version) && in.u16(mark) && version == kExtendedVersion && mark == kOrdinalMark;
}

}  // namespace

bool parseDialogTemplate(const std::uint8_t* data, std::size_t size, DialogTemplate& out, DWORD& error) {
  if (data == nullptr) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  error = ERROR_INVALID_DATA;
  ByteReader in(data, size);
  DialogTemplate result;
  result.extended = isExtended(data, size);
  std::uint16_t count = 0;
  const bool head = result.extended ? readHeadExtended(in, result, count) : readHeadStandard(in, result, count);
  if (!head || !readMenuOrClass(in, result.menu) || !readMenuOrClass(in, result.windowClass) ||
      !in.string(result.title) || !readFont(in, result)) {
    return false;
  }
  // A count the bytes cannot hold fails below anyway; checking it first keeps a hostile count
  // from reserving memory for items that are not there.
  const std::size_t smallest = result.extended ? kSmallestExtendedItem : kSmallestStandardItem;
  if (count > in.remaining() / smallest) {
    return false;
  }
  result.items.resize(count);
  for (DialogItem& item : result.items) {
    if (!(result.extended ? readItemExtended(in, item) : readItemStandard(in, item))) {
      return false;
    }
  }
  out = std::move(result);
  error = ERROR_SUCCESS;
  return true;
}

}  // namespace plat::window
