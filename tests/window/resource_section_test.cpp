// The .res table reader on files built here: names and languages, and damaged files that
// keep the entries before the damage and never read past the bytes.
#include <gtest/gtest.h>

#include <functional>

#include "LittleEndian.h"
#include "resources/ResourceSection.h"

namespace {

using plat::window::ResourceName;
using plat::window::ResourceSection;
using radiolet_test::Bytes;
using radiolet_test::exactCopy;

// One entry: sizes, type and name (ordinal or string), the fixed fields, the data, padding.
void entry(Bytes& b, const std::function<void(Bytes&)>& type, const std::function<void(Bytes&)>& name,
           std::uint16_t language, const std::vector<std::uint8_t>& data) {
  // Type, name and fixed fields are built apart because the header size goes in front of them and
  // counts its own 8 bytes of sizes too. With two ordinals head is 4 + 4 + 16 = 24 bytes, so the
  // header size is 32.
  Bytes head;
  type(head);
  name(head);
  // Padding is counted from the start of head, which fits the file only if b stands at a multiple
  // of 4 on entry; the align4 after the data keeps that so for the next call.
  head.align4();
  head.u32(0).u16(0x1030).u16(language).u32(0).u32(0);
  b.u32(static_cast<std::uint32_t>(data.size())).u32(static_cast<std::uint32_t>(8 + head.data.size()));
  b.append(head.data).append(data).align4();
}

std::function<void(Bytes&)> id(std::uint16_t n) {
  return [n](Bytes& b) { b.ordinal(n); };
}
std::function<void(Bytes&)> named(std::u16string s) {
  return [s](Bytes& b) { b.str(s); };
}

// The marker entry, then four resources: two languages of dialog 5, a named one, and one
// whose data is three bytes (so the next entry needs padding).
Bytes sampleFile() {
  Bytes b;
  entry(b, id(0), id(0), 0, {});
  entry(b, id(5), id(129), 0x0407, {1, 1});
  entry(b, id(5), id(129), 0x0409, {2, 2});
  entry(b, named(u"MYTYPE"), named(u"SOME NAME"), 0, {3});
  entry(b, id(6), id(9), 0x0409, {4, 4, 4});
  // Follows the three-byte entry, so a reader that does not skip the padding byte misses it.
  entry(b, id(16), id(1), 0x0409, {5});
  return b;
}

ResourceName byName(const char16_t* text) { return ResourceName::from(text); }
// The id travels as a pointer whose value is the number itself, as MAKEINTRESOURCEW makes it, not
// as an address to read from.
ResourceName byId(std::uint16_t n) { return ResourceName::from(reinterpret_cast<LPCWSTR>(std::uintptr_t{n})); }

TEST(ResourceTable, ReadsEntriesAndSkipsTheMarker) {
  const Bytes b = sampleFile();
  ResourceSection section(b.data.data(), b.data.size());
  EXPECT_TRUE(section.complete());
  ASSERT_EQ(section.entries().size(), 5u);
  const auto& odd = section.entries()[3];
  EXPECT_EQ(odd.size, 3u);
  EXPECT_EQ(odd.data[0], 4);
  EXPECT_EQ(section.entries()[4].data[0], 5) << "the entry after padding is found";
}

TEST(ResourceTable, NamesMatchAsIdsOrWithoutRegardToCase) {
  const Bytes b = sampleFile();
  ResourceSection section(b.data.data(), b.data.size());
  struct Case {
    const char* what;
    ResourceName type, name;
    int firstByte;  // 0: not found
    bool typeFound;
  };
  // The type is reported apart from the entry: MYTYPE with id 1 finds the type but no entry, while
  // type 7 finds neither. "#6" has to match the ordinal 6.
  const Case cases[] = {
      {"ordinals", byId(6), byId(9), 4, true},
      {"a string id", byName(u"#6"), byName(u"#9"), 4, true},
      {"names in another case", byName(u"mytype"), byName(u"Some Name"), 3, true},
      {"a name that is a prefix", byName(u"MYTYPE"), byName(u"SOME"), 0, true},
      {"an id where a name is", byName(u"MYTYPE"), byId(1), 0, true},
      {"a missing type", byId(7), byId(9), 0, false},
      {"'#' with no digits is a name", byName(u"#"), byId(9), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts as the opposite of the expected answer, so the check fails if find leaves it
    // unwritten.
    bool typeFound = !c.typeFound;
    const auto* e = section.find(c.type, c.name, &typeFound);
    EXPECT_EQ(typeFound, c.typeFound);
    if (c.firstByte == 0) {
      EXPECT_EQ(e, nullptr);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->data[0], c.firstByte);
    }
  }
}

TEST(ResourceTable, PrefersNeutralThenUsEnglishThenTheFirst) {
  struct Case {
    std::vector<std::uint16_t> languages;
    std::size_t chosen;
  };
  // Each entry's data byte is its index in languages, so chosen is the winner's position. 0x0407
  // and 0x040C are neither neutral nor US English (0x0409), so index 0 wins. 0x0400 has zero in
  // its low ten bits, the primary language, and so beats 0x0809 although it comes later.
  const Case cases[] = {
      {{0x0407, 0x0409, 0x0000}, 2},
      {{0x0407, 0x0409}, 1},
      {{0x0407, 0x040C}, 0},
      {{0x0809, 0x0400}, 1},  // 0x0400: neutral language, default sublanguage
  };
  for (const Case& c : cases) {
    Bytes b;
    entry(b, id(0), id(0), 0, {});
    for (std::size_t i = 0; i < c.languages.size(); ++i) {
      entry(b, id(5), id(1), c.languages[i], {static_cast<std::uint8_t>(i)});
    }
    ResourceSection section(b.data.data(), b.data.size());
    const auto* e = section.find(byId(5), byId(1), nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data[0], c.chosen);
  }
}

TEST(ResourceTable, DamageKeepsTheEntriesBeforeIt) {
  const Bytes good = sampleFile();
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool complete;
  };
  // Each damage goes after the five good entries. The 12-byte header ends right after its type (8
  // + 4), leaving no room for a name; the 16-byte one ends after 'A' and 'B' (8 + 4 + 4), before
  // any terminator.
  const Case cases[] = {
      {"zero padding at the end", [](Bytes& b) { b.u32(0).u32(0).u32(0); }, true},
      {"a header larger than the file", [](Bytes& b) { b.u32(0).u32(4096); }, false},
      {"data larger than the file",
       [](Bytes& b) {
         Bytes tail;
         entry(tail, id(5), id(2), 0, {});
         // Overwrites the low byte of the little-endian data size, so the entry claims 255 bytes
         // where none follow.
         tail.data[0] = 0xFF;
         b.append(tail.data);
       },
       false},
      {"a header too small for its fields", [](Bytes& b) { b.u32(0).u32(12).ordinal(5); }, false},
      {"an unterminated name in the header", [](Bytes& b) { b.u32(0).u32(16).ordinal(5).u16('A').u16('B'); }, false},
      {"a stray byte", [](Bytes& b) { b.u8(7); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.damage(b);
    // The entries point into this buffer, so copy is declared before the section and outlives it.
    auto copy = exactCopy(b.data, b.data.size());
    ResourceSection section(copy.get(), b.data.size());
    EXPECT_EQ(section.complete(), c.complete);
    EXPECT_EQ(section.entries().size(), 5u);
  }
}

TEST(ResourceTable, EveryCutShortFileIsReadSafely) {
  const Bytes whole = sampleFile();
  std::size_t previous = 0;
  for (std::size_t n = 0; n <= whole.data.size(); ++n) {
    auto copy = exactCopy(whole.data, n);
    ResourceSection section(copy.get(), n);
    // Entries appear one by one as the file grows, each only once it is whole.
    EXPECT_GE(section.entries().size(), previous);
    for (const auto& e : section.entries()) {
      EXPECT_LE(e.data + e.size, copy.get() + n);
    }
    previous = section.entries().size();
  }
  EXPECT_EQ(previous, 5u);
}

TEST(ResourceTable, EntryAddressesAreTheOnlyHandles) {
  const Bytes b = sampleFile();
  ResourceSection section(b.data.data(), b.data.size());
  const auto* first = &section.entries()[0];
  EXPECT_EQ(section.entryAt(first), first);
  EXPECT_EQ(section.entryAt(&section.entries()[4]), &section.entries()[4]);
  // Only the exact address of an element is accepted: one byte into it, null and the file's own
  // bytes all give null.
  EXPECT_EQ(section.entryAt(reinterpret_cast<const char*>(first) + 1), nullptr);
  EXPECT_EQ(section.entryAt(nullptr), nullptr);
  EXPECT_EQ(section.entryAt(b.data.data()), nullptr);
  // The range is half open: the first entry holds two bytes, so data + 1 is its last and data +
  // size is already outside.
  EXPECT_EQ(section.entryContaining(first->data + 1), first);
  EXPECT_EQ(section.entryContaining(first->data + first->size), nullptr) << "the next bytes are a header";
}

}  // namespace
