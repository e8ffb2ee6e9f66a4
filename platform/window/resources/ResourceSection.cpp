/*
 * Walks a compiled resource file once, in the constructor, and builds a table of entries whose
 * data pointers refer straight into the original bytes. Names are put in upper case both when read
 * from the file and when made from an argument, so lookups can compare them exactly. The lookups
 * only read the table, and callers hold entry addresses as handles, so m_entries must not change
 * after construction.
 */
#include "ResourceSection.h"

#include <algorithm>
#include <functional>

#include "ByteReader.h"

namespace plat::window {
namespace {

constexpr std::uint16_t kOrdinalMark = 0xFFFF;
// Header fields after type and name: data version, memory flags, language, version, traits.
constexpr std::size_t kHeaderTail = 16;
constexpr std::uint16_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint16_t kUsEnglish = 0x0409;

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string upperCase(std::u16string text) {
  std::transform(text.begin(), text.end(), text.begin(), upper);
  return text;
}

// Peeks at the first unit because it decides the form: the mark is consumed before an ordinal, but
// for a string that unit is already part of the text.
bool readName(ByteReader& in, ResourceName& out) {
  std::uint16_t first = 0;
  if (!in.peek16(first)) {
    return false;
  }
  if (first == kOrdinalMark) {
    out.isOrdinal = true;
    return in.skip(2) && in.u16(out.ordinal);
  }
  out.isOrdinal = false;
  if (!in.string(out.text)) {
    return false;
  }
  out.text = upperCase(std::move(out.text));
  return true;
}

bool allZero(const std::uint8_t* p, std::size_t n) {
  return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// A "#digits" string is the ordinal it spells, as long as it fits 16 bits.
bool decimalOrdinal(const std::u16string& text, std::uint16_t& value) {
  // At most five digits follow the sign, so number cannot overflow 32 bits. "#70000" passes this
  // test and is turned down by the 16-bit limit below.
  if (text.size() < 2 || text.size() > 6 || text[0] != u'#') {
    return false;
  }
  std::uint32_t number = 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') {
      return false;
    }
    number = number * 10 + static_cast<std::uint32_t>(text[i] - u'0');
  }
  if (number > 0xFFFF) {
    return false;
  }
  value = static_cast<std::uint16_t>(number);
  return true;
}

}  // namespace

ResourceName ResourceName::from(LPCWSTR name) {
  ResourceName result;
  // An integer id is not a readable address, so this test must come before the string is built
  // from the pointer.
  if (IS_INTRESOURCE(name)) {
    result.ordinal = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    return result;
  }
  std::u16string text(name);
  if (decimalOrdinal(text, result.ordinal)) {
    return result;
  }
  result.isOrdinal = false;
  result.text = upperCase(std::move(text));
  return result;
}

bool ResourceName::operator==(const ResourceName& other) const {
  if (isOrdinal != other.isOrdinal) {
    return false;
  }
  return isOrdinal ? ordinal == other.ordinal : text == other.text;
}

ResourceSection::ResourceSection(const std::uint8_t* begin, std::size_t size) : m_begin(begin), m_size(size) {
  if (begin == nullptr) {
    m_size = 0;
    return;
  }
  std::size_t at = 0;
  while (at < m_size) {
    const std::size_t left = m_size - at;
    ByteReader head(begin + at, left);
    std::uint32_t dataSize = 0, headerSize = 0;
    // Fewer than eight bytes are left here, too few for another entry; they count as padding only
    // if all are zero.
    if (!head.u32(dataSize) || !head.u32(headerSize)) {
      m_complete = allZero(begin + at, left);
      return;
    }
    if (dataSize == 0 && headerSize == 0) {
      m_complete = allZero(begin + at, left);
      return;
    }
    // Comparing against left - headerSize, after headerSize is known to fit, avoids a sum that
    // could wrap.
    if (headerSize > left || dataSize > left - headerSize) {
      m_complete = false;
      return;
    }
    // This reader ends with the header, so a malformed name cannot run on into the resource's
    // data.
    ByteReader fields(begin + at, headerSize);
    ResourceEntry entry;
    std::uint16_t flags = 0;
    if (!fields.skip(8) || !readName(fields, entry.type) || !readName(fields, entry.name) || !fields.align(4) ||
        fields.remaining() < kHeaderTail || !fields.skip(4) || !fields.u16(flags) || !fields.u16(entry.language)) {
      m_complete = false;
      return;
    }
    entry.data = begin + at + headerSize;
    entry.size = dataSize;
    // The file opens with an empty entry of type 0 that only marks the format.
    if (!(entry.type.isOrdinal && entry.type.ordinal == 0)) {
      m_entries.push_back(std::move(entry));
    }
    const std::size_t next = static_cast<std::size_t>(headerSize) + dataSize;
    // Entries start at multiples of four: a 32-byte header with 5 data bytes advances by 40. The
    // minimum stops at the section's end when the last entry lacks its padding.
    at += std::min(left, (next + 3) & ~static_cast<std::size_t>(3));
  }
}

const ResourceEntry* ResourceSection::find(const ResourceName& type, const ResourceName& name, bool* typeFound) const {
  const ResourceEntry* neutral = nullptr;
  const ResourceEntry* english = nullptr;
  const ResourceEntry* first = nullptr;
  bool anyOfType = false;
  for (const ResourceEntry& e : m_entries) {
    if (!(e.type == type)) {
      continue;
    }
    anyOfType = true;
    if (!(e.name == name)) {
      continue;
    }
    if (first == nullptr) {
      first = &e;
    }
    // Only the primary language bits are tested, so a neutral language matches whatever its
    // sublanguage.
    if (neutral == nullptr && (e.language & kPrimaryLanguageMask) == 0) {
      neutral = &e;
    }
    if (english == nullptr && e.language == kUsEnglish) {
      english = &e;
    }
  }
  if (typeFound != nullptr) {
    *typeFound = anyOfType;
  }
  return neutral != nullptr ? neutral : english != nullptr ? english : first;
}

const ResourceEntry* ResourceSection::entryAt(const void* p) const {
  if (m_entries.empty()) {
    return nullptr;
  }
  // std::less orders unrelated pointers consistently, which the built-in comparison does not
  // promise.
  const std::less<const void*> before;
  const ResourceEntry* firstEntry = m_entries.data();
  const ResourceEntry* pastLast = firstEntry + m_entries.size();
  if (before(p, firstEntry) || !before(p, pastLast)) {
    return nullptr;
  }
  for (const ResourceEntry& e : m_entries) {
    if (&e == p) {
      return &e;
    }
  }
  return nullptr;  // inside the table but not at an entry's start
}

const ResourceEntry* ResourceSection::entryContaining(const void* p) const {
  const std::less<const void*> before;
  for (const ResourceEntry& e : m_entries) {
    if (before(p, e.data)) {
      continue;
    }
    // The equality test lets an empty resource be found by its start address, where the range test
    // alone would fail.
    if (p == e.data || before(p, e.data + e.size)) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace plat::window
