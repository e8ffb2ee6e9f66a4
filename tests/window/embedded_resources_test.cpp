// The resources linked into this test binary are the program's own (ui/radiolet.rc compiled by
// windres). They are read back through the platform's resource calls and checked byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LittleEndian.h"
#include "platform/resources.h"
#include "platform/styles.h"
#include "resources/DialogTemplate.h"
#include "resources/IconTable.h"
#include "resources/ResourceExtent.h"
#include "resources/ResourceSection.h"
#include "ui/resource.h"
#include "window/testing/KnownExtent.h"

namespace {

using radiolet_test::Reader;

// Reads resources back out of the running executable and compares them with literal values, so a
// change in the script or the resource compiler shows up as a failed expectation. load turns a
// name and type into a pointer and size, and a Reader then walks those bytes as a cursor, so the
// order of the reads is the stored layout and one read too many or too few shifts what follows.
// readNode and textValue build on the Reader for the version block, and loadString does so for
// string blocks. Other tests go through the section, the template parser, the icon calls and the
// extent lookup, and compare those answers with the same resources. Where an error code is checked
// after a refusal, the last error is mostly set to zero first, and icon handles are given back
// with DestroyIcon.
struct Loaded {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Uses EXPECT, not ASSERT, because a fatal assertion needs a function that returns void. A failed
// lookup therefore records the failure and returns a null pointer with size 0, and callers must
// test data before they read through it.
Loaded load(LPCWSTR name, LPCWSTR type) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, name, type);
  EXPECT_NE(found, nullptr) << "last error " << GetLastError();
  if (found == nullptr) {
    return {};
  }
  Loaded out;
  // Loaded holds a plain pointer and has no destructor, so nothing is released when it goes out of
  // scope.
  out.data = static_cast<const std::uint8_t*>(LockResource(LoadResource(self, found)));
  out.size = SizeofResource(self, found);
  EXPECT_NE(out.data, nullptr);
  return out;
}

// Every resource is in US English (1033), the file was read to its end, and it holds only the kinds of
// resource the program's script lists: icons and their group, the dialog, strings, accelerators, the
// version block.
TEST(EmbeddedResources, EveryResourceIsUsEnglishAndOfAListedKind) {
  const plat::window::ResourceSection& section = plat::window::ResourceSection::executable();
  // Checked first, because without a section the loop below would have no entries to judge.
  ASSERT_TRUE(section.present());
  EXPECT_TRUE(section.complete());
  // Kept in ascending order, because the sorted list of kinds seen is compared with it as a whole
  // at the end.
  const std::vector<std::uint16_t> kinds = {3, 5, 6, 9, 14, 16};
  std::vector<std::uint16_t> seen;
  for (const plat::window::ResourceEntry& entry : section.entries()) {
    // Fatal, because the lines below read the type's number, which means something only for a type
    // that is not named by a string.
    ASSERT_TRUE(entry.type.isOrdinal);
    SCOPED_TRACE("type " + std::to_string(entry.type.ordinal) + " name " + std::to_string(entry.name.ordinal));
    EXPECT_TRUE(entry.name.isOrdinal);
    EXPECT_EQ(entry.language, 0x0409);
    // Catches a kind that is not listed while the trace still names the entry; the final
    // comparison catches a listed kind that is absent.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), entry.type.ordinal), kinds.end());
    if (std::find(seen.begin(), seen.end(), entry.type.ordinal) == seen.end()) {
      seen.push_back(entry.type.ordinal);
    }
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, kinds);
}

// Walks the classic template in stored order: fixed header, menu, class, title, font, then the
// controls. With the expected strings the font name ends at byte 70, the first control starts at
// 72, the second at 112, and the template ends at 184.
TEST(EmbeddedResources, MainDialogTemplateHoldsExactlyTheDialog) {
  const Loaded t = load(MAKEINTRESOURCEW(IDD_MAINDLG), RT_DIALOG);
  ASSERT_NE(t.data, nullptr);
  Reader in(t.data, t.size);

  const std::uint32_t style = in.u32();
  EXPECT_EQ(style, 0x00CA0040u);
  // The same number built from its names: 0x00C00000 for the caption, 0x00080000 for the system
  // menu, 0x00020000 for the minimize box and 0x40 for the font flag. That last bit is why a point
  // size and a face name follow the title.
  EXPECT_EQ(style, static_cast<std::uint32_t>(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT));
  EXPECT_EQ(in.u32(), 0u) << "extended style";
  EXPECT_EQ(in.u16(), 2) << "control count";
  EXPECT_EQ(in.i16(), 0) << "x";
  EXPECT_EQ(in.i16(), 0) << "y";
  EXPECT_EQ(in.i16(), 105) << "width";
  EXPECT_EQ(in.i16(), 45) << "height";
  // Menu and class are variable fields: a single zero word means none, so each takes two bytes
  // here and no string follows.
  EXPECT_EQ(in.u16(), 0) << "no menu";
  EXPECT_EQ(in.u16(), 0) << "the platform's dialog class";
  EXPECT_EQ(in.str(), u"Radiolet");
  EXPECT_EQ(in.u16(), 8) << "point size";
  EXPECT_EQ(in.str(), u"MS Sans Serif");

  // The members are in an order that is easy to read, not the stored one: in the template the
  // style comes first and the id follows the size.
  struct Item {
    std::uint16_t id;
    std::uint16_t atom;
    std::uint32_t style;
    short x, y, cx, cy;
    std::u16string text;
  };
  const Item expected[] = {
      {IDC_TOGGLE_BUTTON, DLG_CLASS_BUTTON, 0x50010001u, 28, 24, 50, 14, u"Disable"},
      {IDC_STATE_TEXT, DLG_CLASS_STATIC, 0x50020001u, 16, 7, 73, 8, u"Bluetooth is enabled.  "},
  };
  // The controls are compared in stored order, so swapping two of them in the script fails here
  // even if their contents stay the same.
  for (const Item& e : expected) {
    SCOPED_TRACE(e.id);
    const std::size_t before = in.offset();
    // Controls start on a four-byte boundary, but the strings before them are made of two-byte
    // units and can end between two boundaries, as the font name does at byte 70.
    in.align4();
    EXPECT_EQ(in.offset() % 4, 0u);
    EXPECT_LT(in.offset() - before, 4u);
    // An aligned offset is not enough for code that reads the control through a pointer; the start
    // of the resource must be aligned in memory as well.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.data + in.offset()) % 4, 0u) << "item address aligned";
    EXPECT_EQ(in.u32(), e.style);
    EXPECT_EQ(in.u32(), 0u) << "extended style";
    EXPECT_EQ(in.i16(), e.x);
    EXPECT_EQ(in.i16(), e.y);
    EXPECT_EQ(in.i16(), e.cx);
    EXPECT_EQ(in.i16(), e.cy);
    EXPECT_EQ(in.u16(), e.id);
    // 0xFFFF in place of a first character says that the next word is a predefined class number
    // and not the start of a class name.
    EXPECT_EQ(in.u16(), 0xFFFF) << "class by atom";
    EXPECT_EQ(in.u16(), e.atom);
    EXPECT_EQ(in.str(), e.text);
    EXPECT_EQ(in.u16(), 0) << "no creation data";
  }
  EXPECT_EQ(in.offset(), t.size) << "nothing after the last control";
}

// Runs the parser over the same bytes that the previous test reads by hand, so a mistake in the
// parser can be told apart from a mistake in the resource.
TEST(EmbeddedResources, TemplateReaderAgreesWithTheBytes) {
  const Loaded t = load(MAKEINTRESOURCEW(IDD_MAINDLG), RT_DIALOG);
  ASSERT_NE(t.data, nullptr);
  plat::window::DialogTemplate dlg;
  DWORD error = 0;
  ASSERT_TRUE(plat::window::parseDialogTemplate(t.data, t.size, dlg, error)) << error;
  EXPECT_FALSE(dlg.extended);
  EXPECT_EQ(dlg.style, 0x00CA0040u);
  EXPECT_TRUE(dlg.menu.isNone());
  EXPECT_TRUE(dlg.windowClass.isNone());
  EXPECT_EQ(dlg.title, u"Radiolet");
  EXPECT_TRUE(dlg.hasFont);
  EXPECT_EQ(dlg.face, u"MS Sans Serif");
  // Fatal, since the lines below index both controls.
  ASSERT_EQ(dlg.items.size(), 2u);
  EXPECT_EQ(dlg.items[0].id, static_cast<DWORD>(IDC_TOGGLE_BUTTON));
  EXPECT_EQ(dlg.items[0].windowClass.ordinal, DLG_CLASS_BUTTON);
  EXPECT_EQ(dlg.items[1].id, static_cast<DWORD>(IDC_STATE_TEXT));
  // A control's text may be a number or a string, like its class; here the string side is filled,
  // while the class above is compared by its number.
  EXPECT_EQ(dlg.items[1].text.name, u"Bluetooth is enabled.  ");
}

// One node of the version block: length, value length, type, key, value, children.
struct VersionNode {
  std::u16string key;
  // 1 marks a text value and decides how the value length is counted; other types are taken as
  // binary.
  std::uint16_t type = 0;
  // The raw bytes as stored, including a text's terminating zero; textValue turns them into a
  // string.
  std::vector<std::uint8_t> value;
  std::vector<VersionNode> children;
};

// Reads one node and, by recursion, its children. The cursor must stand on the node's first byte,
// and offsets are rounded relative to the start of the Reader's data, so that data must begin with
// the root node. On return the cursor is at the next four-byte boundary after the node, or at the
// end of the data.
VersionNode readNode(Reader& in) {
  // The stored length counts from here and covers header, key, value and children, so the end of
  // the node is start + length.
  const std::size_t start = in.offset();
  const std::uint16_t length = in.u16();
  const std::uint16_t valueLength = in.u16();
  VersionNode node;
  node.type = in.u16();
  node.key = in.str();
  in.align4();
  // Text values count UTF-16 units, binary ones bytes.
  const std::size_t valueBytes = node.type == 1 ? valueLength * 2u : valueLength;
  // The second condition keeps a value length that is too large from running into the following
  // node.
  for (std::size_t i = 0; i < valueBytes && in.offset() < start + length; ++i) {
    node.value.push_back(in.u8());
  }
  while (true) {
    // Rounds up to a multiple of four, 70 to 72 for example, without moving the cursor yet, so
    // padding at the end of the node is not taken for another child.
    const std::size_t next = (in.offset() + 3) & ~std::size_t{3};
    if (next >= start + length) {
      break;
    }
    in.seek(next);
    node.children.push_back(readNode(in));
  }
  // Moves past the node's padding to where a sibling would start. The last node may end without
  // padding, so the target is limited to the size of the data.
  in.seek(std::min(in.size(), (start + length + 3) & ~std::size_t{3}));
  return node;
}

// Joins byte pairs with the low byte first, so 0x52 0x00 becomes 'R', and stops at the first zero
// unit. An empty value gives an empty string, and an odd last byte is ignored because i + 1 must
// still be inside.
std::u16string textValue(const VersionNode& node) {
  std::u16string s;
  for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(node.value[i] | (node.value[i + 1] << 8));
    if (c == 0) {
      break;
    }
    s.push_back(c);
  }
  return s;
}

TEST(EmbeddedResources, VersionBlockNamesTheModule) {
  const Loaded v = load(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(v.data, nullptr);
  Reader in(v.data, v.size);
  const VersionNode root = readNode(in);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  // Thirteen 32-bit fields make 52 bytes. The size is fatal because the reads below take the first
  // eleven of them, 44 bytes; the last two are not checked.
  ASSERT_EQ(root.value.size(), 52u) << "the fixed file information";

  Reader fixed(root.value.data(), root.value.size());
  EXPECT_EQ(fixed.u32(), static_cast<std::uint32_t>(VS_FFI_SIGNATURE));
  EXPECT_EQ(fixed.u32(), static_cast<std::uint32_t>(VS_FFI_STRUCVERSION));
  // Versions are packed as two 16-bit halves, the major number in the upper one.
  EXPECT_EQ(fixed.u32(), 0x00010001u) << "file version 1.1";
  EXPECT_EQ(fixed.u32(), 0x00000000u) << "file version .0.0";
  EXPECT_EQ(fixed.u32(), 0x00010001u) << "product version 1.1";
  EXPECT_EQ(fixed.u32(), 0x00000000u) << "product version .0.0";
  EXPECT_EQ(fixed.u32(), static_cast<std::uint32_t>(VS_FFI_FILEFLAGSMASK));
  EXPECT_EQ(fixed.u32(), 0u) << "flags";
  fixed.u32();  // the target system
  EXPECT_EQ(fixed.u32(), static_cast<std::uint32_t>(VFT_APP));
  EXPECT_EQ(fixed.u32(), 0u) << "subtype";

  std::map<std::u16string, std::u16string> strings;
  std::vector<std::uint8_t> translation;
  for (const VersionNode& block : root.children) {
    if (block.key == u"StringFileInfo") {
      ASSERT_EQ(block.children.size(), 1u);
      // The key is the language and the code page in hexadecimal: 0x0409 is US English and 0x04B0
      // is 1200, UTF-16.
      EXPECT_EQ(block.children[0].key, u"040904B0");
      for (const VersionNode& value : block.children[0].children) {
        // Gathering into a map makes the comparison independent of the order in which the strings
        // are stored.
        strings[value.key] = textValue(value);
      }
    } else if (block.key == u"VarFileInfo") {
      ASSERT_EQ(block.children.size(), 1u);
      EXPECT_EQ(block.children[0].key, u"Translation");
      translation = block.children[0].value;
    } else {
      ADD_FAILURE() << "unexpected block";
    }
  }
  const std::map<std::u16string, std::u16string> expected = {
      {u"CompanyName", u""},
      {u"FileDescription", u"Radiolet Module"},
      {u"FileVersion", u"1, 1, 0, 0"},
      {u"InternalName", u"Radiolet"},
      {u"OriginalFilename", u"Radiolet.exe"},
      {u"ProductName", u"Radiolet Module"},
      {u"ProductVersion", u"1, 1, 0, 0"},
  };
  // Comparing whole maps also reports a string that was added, not just one that is missing or
  // changed.
  EXPECT_EQ(strings, expected);
  // The same pair as the string table's key, stored as two 16-bit words with the low byte first:
  // 0x0409, then 0x04B0.
  const std::vector<std::uint8_t> language1033Unicode = {0x09, 0x04, 0xB0, 0x04};
  EXPECT_EQ(translation, language1033Unicode);
}

// The version block comes from the project's version through a generated header; what is linked
// is still exactly the block the script once spelt out by hand (tests/window/version_reference.rc).
TEST(EmbeddedResources, VersionBlockIsByteForByteTheHandWrittenOne) {
  std::ifstream file(RADIOLET_VERSION_REFERENCE_RES, std::ios::binary);
  ASSERT_TRUE(file) << RADIOLET_VERSION_REFERENCE_RES;
  // The braces matter: with parentheses this line could be parsed as the declaration of a
  // function.
  const std::vector<std::uint8_t> res{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const plat::window::ResourceSection reference(res.data(), res.size());
  // A reference file that could not be read to its end would make the comparison below
  // meaningless.
  ASSERT_TRUE(reference.complete());
  bool typeFound = false;
  const plat::window::ResourceEntry* expected =
      reference.find(plat::window::ResourceName::from(RT_VERSION),
                     plat::window::ResourceName::from(MAKEINTRESOURCEW(VS_VERSION_INFO)), &typeFound);
  ASSERT_NE(expected, nullptr);

  const Loaded linked = load(MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  ASSERT_NE(linked.data, nullptr);
  // Comparing vectors covers the length as well as the content, so extra bytes at the end of
  // either block fail too.
  EXPECT_EQ(std::vector<std::uint8_t>(linked.data, linked.data + linked.size),
            std::vector<std::uint8_t>(expected->data, expected->data + expected->size));
}

// String id's text from its block of sixteen: each entry a length, then that many units.
std::u16string loadString(std::uint16_t id) {
  // Blocks are numbered from 1. String 0xE103 is in block 0xE10 + 1 = 3601, at position 3.
  const Loaded block = load(MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
  if (block.data == nullptr) {
    // This text is not empty, so a check for emptiness would accept it; the missing block is still
    // reported, because load has already recorded a failure.
    return u"<missing block>";
  }
  Reader in(block.data, block.size);
  for (int i = 0; i < id % 16; ++i) {
    in.seek(in.offset() + 2 + 2 * in.u16());
  }
  std::u16string s;
  // The length is read once, and the text has no terminator to look for. A slot that is not in use
  // has length 0 and gives an empty string.
  for (std::uint16_t n = in.u16(); n > 0; --n) {
    s.push_back(in.u16());
  }
  return s;
}

TEST(EmbeddedResources, CaptionStringAndStockTexts) {
  EXPECT_EQ(loadString(IDR_MAINFRAME), u"Radiolet");
  // Stock texts: the idle line, then document, edit and window commands.
  for (std::uint16_t id : {57345, 0xE100, 0xE103, 0xE122, 0xE130, 0xE141, 0xEF06}) {
    SCOPED_TRACE(id);
    // Checks that the text is there and not its wording.
    EXPECT_FALSE(loadString(id).empty());
  }
}

TEST(EmbeddedResources, AcceleratorTableEndsWithItsLastEntry) {
  const Loaded a = load(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_ACCELERATOR);
  ASSERT_NE(a.data, nullptr);
  // An empty table would pass the loop below without a single check.
  ASSERT_GT(a.size, 0u);
  ASSERT_EQ(a.size % 8, 0u) << "entries of flags, key, command, padding";
  Reader in(a.data, a.size);
  const std::size_t count = a.size / 8;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t flags = in.u16();
    in.u16();
    const std::uint16_t command = in.u16();
    in.u16();
    // Compares two truths, so it fails both when the mark comes too early, which would cut the
    // table short, and when the last entry lacks it.
    EXPECT_EQ((flags & 0x80) != 0, i + 1 == count) << "only the last entry carries the end mark";
    EXPECT_GE(command, 0xE000) << "a stock command";
  }
}

TEST(EmbeddedResources, IconGroupHoldsTwoSixteenColourImages) {
  const Loaded g = load(MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON);
  ASSERT_NE(g.data, nullptr);
  Reader in(g.data, g.size);
  EXPECT_EQ(in.u16(), 0);
  EXPECT_EQ(in.u16(), 1) << "icons, not cursors";
  ASSERT_EQ(in.u16(), 2);
  std::vector<int> sizes;
  // A directory entry takes 14 bytes. Fields that are not checked are still read, to bring the
  // cursor to the next entry.
  for (int i = 0; i < 2; ++i) {
    const int w = in.u8(), h = in.u8();
    EXPECT_EQ(w, h);
    EXPECT_EQ(in.u8(), 16) << "colours";
    in.u8();
    EXPECT_EQ(in.u16(), 1) << "planes";
    EXPECT_EQ(in.u16(), 4) << "bits per pixel";
    // The image's size in bytes, and after it the id of the icon resource that holds the image.
    in.u32();
    in.u16();
    sizes.push_back(w);
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

TEST(EmbeddedResources, LoadImagePicksTheBestFittingImage) {
  struct Case {
    int cx, cy, expected;
  };
  // Exact sizes win; otherwise the smallest image that is large enough, else the largest.
  const Case cases[] = {{32, 32, 32}, {16, 16, 16}, {24, 24, 32}, {48, 48, 32}, {8, 8, 16},
                        {17, 17, 32}, {16, 32, 32}, {0, 16, 16},  {0, 0, 32}};
  // With images of 32 and 16: 17x17 is just too big for 16 and gets 32, 8x8 fits both and gets the
  // smaller, 48x48 fits neither and gets the larger, and 16x32 needs 32 for its height. A zero
  // side takes the other's value, so 0x16 gives 16.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "x" + std::to_string(c.cy));
    HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                               c.cx, c.cy, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << GetLastError();
    // The image is looked up by handle and read before DestroyIcon, since a destroyed handle no
    // longer leads to an image.
    const plat::window::IconImage* image = plat::window::iconImage(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.expected);
    EXPECT_EQ(image->height, c.expected);
    EXPECT_TRUE(DestroyIcon(icon));
  }
}

TEST(EmbeddedResources, IconPixelsAreMaskedAndSixteenColoursAtMost) {
  for (int size : {32, 16}) {
    SCOPED_TRACE(size);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    const plat::window::IconImage* image = plat::window::iconImage(icon);
    ASSERT_NE(image, nullptr);
    // Pixels are stored row by row from the top, with alpha in the highest byte.
    auto at = [&](int x, int y) { return image->argb[y * image->width + x]; };
    // The rounded corners are transparent, the middle is drawn.
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(size - 1, 0), 0u);
    EXPECT_EQ(at(0, size - 1), 0u);
    EXPECT_EQ(at(size - 1, size - 1), 0u);
    EXPECT_EQ(at(size / 2, size / 2) >> 24, 0xFFu);
    // Sixteen colours at most, whichever the picture needs; among them the mark's white (or
    // next to it, where the picture's edges are smoothed).
    std::set<std::uint32_t> colours;
    int white = 0;
    for (int i = 0; i < size * size; ++i) {
      const std::uint32_t p = image->argb[i];
      // Zero is a fully transparent pixel; it is skipped so that it does not count as one of the
      // sixteen colours.
      if (p == 0) {
        continue;
      }
      // What is not fully transparent must be fully opaque, so half-transparent pixels are
      // refused.
      ASSERT_EQ(p >> 24, 0xFFu) << "pixel " << i;
      colours.insert(p);
      // Adds 1 when red, green and blue are all at least 0xF0: 0xFFF8F8F8 counts, while the yellow
      // 0xFFFFFF00 does not, because its blue is 0.
      white += ((p >> 16 & 0xFF) >= 0xF0 && (p >> 8 & 0xFF) >= 0xF0 && (p & 0xFF) >= 0xF0);
    }
    EXPECT_LE(colours.size(), 16u);
    EXPECT_GT(white, 0) << "the white mark is drawn";
    DestroyIcon(icon);
  }
}

// Loading the same image twice must give two handles with separate lives, so that one user's
// DestroyIcon does not take the icon away from another.
TEST(EmbeddedResources, IconHandlesAreOwnedOneByOne) {
  HANDLE first = LoadImageW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0);
  HANDLE second = LoadImageW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(first)));
  EXPECT_EQ(plat::window::iconImage(static_cast<HICON>(first)), nullptr);
  EXPECT_NE(plat::window::iconImage(static_cast<HICON>(second)), nullptr) << "the other icon lives on";
  SetLastError(0);
  // Destroying a handle a second time must fail cleanly and leave the second icon, which is still
  // in use, untouched.
  EXPECT_FALSE(DestroyIcon(static_cast<HICON>(first)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(second)));
}

// Icons are loaded on the dialog's thread and their pixels may be read by a backend's thread;
// the table and the first reading of the resources must hold up to that (run under TSan too).
TEST(EmbeddedResources, IconsAreSafeToUseFromSeveralThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, sized before the threads start, so they need no lock among themselves.
  // The threads count failures, and the expectation runs on the main thread after the joins.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 200; ++i) {
        // At the same step neighbouring threads ask for different sizes: thread 0 starts with 32
        // and thread 1 with 16, and both then alternate.
        const int size = (i + t) % 2 == 0 ? 32 : 16;
        auto icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
        const plat::window::IconImage* image = plat::window::iconImage(icon);
        // The order matters: the null check guards the reads, and DestroyIcon comes last because
        // the image is read through the handle's entry. Pixel 0 is the transparent corner.
        if (image == nullptr || image->width != size || image->argb[0] != 0u || !DestroyIcon(icon)) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(EmbeddedResources, LookupsThatFindNothingSayWhy) {
  HMODULE self = GetModuleHandleW(nullptr);
  // A handle value that is meant to differ from the executable's own.
  const HMODULE other = reinterpret_cast<HMODULE>(std::uintptr_t{0x5000});
  // The cases separate the two lookup steps: an absent type gives the type error, and a type that
  // exists without the requested name gives the name error, even if that name exists under another
  // type.
  struct Case {
    const char* what;
    HMODULE module;
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  const Case cases[] = {
      {"unknown name", self, MAKEINTRESOURCEW(999), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"unknown type", self, MAKEINTRESOURCEW(IDD_MAINDLG), MAKEINTRESOURCEW(77), ERROR_RESOURCE_TYPE_NOT_FOUND},
      {"unknown string name", self, u"NOSUCH", RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"another module", other, MAKEINTRESOURCEW(IDD_MAINDLG), RT_DIALOG, ERROR_MOD_NOT_FOUND},
      {"the right name as the wrong type", self, MAKEINTRESOURCEW(IDD_MAINDLG), RT_ICON, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, because neighbouring cases expect the same code and a leftover one
    // would hide a call that sets none.
    SetLastError(0);
    EXPECT_EQ(FindResourceW(c.module, c.name, c.type), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The same template by its id written as "#129", and with a null module.
  HRSRC byId = FindResourceW(self, MAKEINTRESOURCEW(IDD_MAINDLG), RT_DIALOG);
  ASSERT_NE(byId, nullptr);
  // Equal handles show that the decimal text after '#' reached the same entry as the number; the
  // next line does the same for the type, where 5 is the dialog type.
  EXPECT_EQ(FindResourceW(self, u"#129", RT_DIALOG), byId);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(IDD_MAINDLG), u"#5"), byId);

  SetLastError(0);
  // The address of a local variable serves as a pointer that is not a resource handle; it must be
  // refused and not followed.
  EXPECT_EQ(LoadResource(self, reinterpret_cast<HRSRC>(&self)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SizeofResource(self, nullptr), 0u);
  // The resource handle is valid here, so the refusal must come from the module; the code differs
  // from the one checked above and cannot be left over from it.
  EXPECT_EQ(LoadResource(other, byId), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(EmbeddedResources, LoadImageRefusesWhatItCannotGive) {
  // Each case changes one argument of a request that succeeds in the tests above: the main icon,
  // 32 by 32, with no flags. The error can therefore be put down to that argument.
  struct Case {
    const char* what;
    LPCWSTR name;
    UINT type;
    int cx, cy;
    UINT flags;
    DWORD error;
  };
  const Case cases[] = {
      {"a bitmap", MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_BITMAP, 32, 32, 0, ERROR_INVALID_PARAMETER},
      {"a negative width", MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, -1, 32, 0, ERROR_INVALID_PARAMETER},
      {"unknown flags", MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 32, 32, 0x10, ERROR_INVALID_PARAMETER},
      {"a missing group", MAKEINTRESOURCEW(999), IMAGE_ICON, 32, 32, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
      {"a dialog's id", MAKEINTRESOURCEW(IDD_MAINDLG), IMAGE_ICON, 32, 32, 0, ERROR_RESOURCE_NAME_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, c.name, c.type, c.cx, c.cy, c.flags), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(EmbeddedResources, ExtentBoundsEveryPointerIntoAResource) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(IDD_MAINDLG), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const std::uint8_t*>(LoadResource(self, found));
  const std::size_t size = SizeofResource(self, found);
  // The first byte, an odd address, the byte after the 18-byte fixed header and the last byte must
  // all lead back to the start and full size of the same resource.
  for (std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{18}, size - 1}) {
    SCOPED_TRACE(offset);
    // Declared inside the loop so that an answer from the previous offset cannot satisfy the
    // checks.
    const std::uint8_t* begin = nullptr;
    std::size_t extent = 0;
    ASSERT_TRUE(plat::window::resourceExtent(data + offset, &begin, &extent));
    EXPECT_EQ(begin, data);
    EXPECT_EQ(extent, size);
  }
  const std::uint8_t* begin = nullptr;
  std::size_t extent = 0;
  EXPECT_FALSE(plat::window::resourceExtent(data + size, &begin, &extent)) << "one past the end is not inside";
  // Ordinary memory, unknown to the lookup until it is registered below.
  const std::uint8_t local[40] = {};
  EXPECT_FALSE(plat::window::resourceExtent(local, &begin, &extent));
  {
    // Registers the array for as long as this object lives; the surrounding braces end that before
    // the last check.
    plat::window::testing::KnownExtent known(local, sizeof local);
    ASSERT_TRUE(plat::window::resourceExtent(local + 5, &begin, &extent));
    EXPECT_EQ(begin, local);
    EXPECT_EQ(extent, sizeof local);
  }
  EXPECT_FALSE(plat::window::resourceExtent(local, &begin, &extent)) << "registration ends with its scope";
}

}  // namespace
