// The dialog template reader on templates built here: both forms read right, and every
// malformed or cut-short template fails with ERROR_INVALID_DATA without reading past its bytes
// (each input lives in a heap block of exactly its size, so the address sanitizer would see it).
#include <gtest/gtest.h>

#include <functional>

#include "LittleEndian.h"
#include "platform/styles.h"
#include "resources/DialogTemplate.h"

namespace {

using plat::window::DialogTemplate;
using plat::window::parseDialogTemplate;
using radiolet_test::Bytes;
using radiolet_test::exactCopy;

// Builds dialog templates field by field, parses them and checks each field, then cuts, corrupts
// or extends the bytes and checks the outcome. Both builders end in counted creation data, so even
// the last byte of a template is needed. Inputs pass through parse, which copies them to a block
// of exact size, except in the null test, which calls the reader directly. Failure tests start
// with an error of 0, so the expected code must have been written by the reader.
constexpr std::uint32_t kDialogStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;

// A standard template like the program's, with a class name, a named menu and creation data,
// laid out so that padding comes before the first two items.
Bytes standardTemplate() {
  Bytes b;
  // Style, extended style, item count, then x, y, cx and cy: 18 bytes, with the count at offset 8.
  b.u32(kDialogStyle).u32(0x00000008).u16(3).u16(10).u16(20).u16(105).u16(45);
  // Menu by name, class by ordinal, title, point size and face. The head ends at byte 82, so the
  // first item starts at 84 after two bytes of padding.
  b.str(u"MENU").ordinal(0x0101).str(u"Radiolet!").u16(8).str(u"MS Sans Serif");
  b.align4().u32(0x50010001).u32(0).u16(28).u16(24).u16(50).u16(14).u16(1002);
  b.ordinal(DLG_CLASS_BUTTON).str(u"Enable").u16(0);
  b.align4().u32(0x50020001).u32(0).u16(16).u16(7).u16(73).u16(8).u16(1000);
  // The text is an ordinal instead of a string, as for a static that shows an icon. This item ends
  // at 152, already a multiple of four, so the third needs no padding.
  b.ordinal(DLG_CLASS_STATIC).ordinal(128).u16(0);
  b.align4().u32(0x50000000).u32(0x200).u16(1).u16(2).u16(3).u16(4).u16(7);
  // The count of 3 is followed by that many creation bytes; the template ends at byte 191.
  b.str(u"Custom").str(u"").u16(3).u8(0xA1).u8(0xB2).u8(0xC3);
  return b;
}

// An extended template: version 1, the 0xFFFF mark, help id, then the extended fields.
Bytes extendedTemplate() {
  Bytes b;
  // Unlike the standard form, the extended style comes before the style here and in the items.
  b.u16(1).u16(0xFFFF).u32(77).u32(0x10).u32(kDialogStyle).u16(1).u16(0).u16(0).u16(100).u16(40);
  b.u16(0).u16(0).str(u"Ext").u16(9).u16(700).u8(1).u8(0xEE).str(u"Face");
  // The id takes 32 bits in this form; 0x12345 would lose its top digit if it were read as 16.
  b.align4().u32(5).u32(0x4).u32(0x50010000).u16(1).u16(2).u16(30).u16(12).u32(0x12345);
  b.ordinal(DLG_CLASS_EDIT).str(u"x").u16(2).u8(9).u8(8);
  return b;
}

bool parse(const std::vector<std::uint8_t>& bytes, std::size_t n, DialogTemplate& out, DWORD& error) {
  // The copy is freed when this function returns, so the parsed template must own its strings and
  // creation data and not point into the bytes.
  auto copy = exactCopy(bytes, n);
  return parseDialogTemplate(copy.get(), n, out, error);
}

TEST(DialogTemplateReader, ReadsEveryFieldOfAStandardTemplate) {
  const Bytes b = standardTemplate();
  DialogTemplate t;
  // Not ERROR_SUCCESS, so the check below shows that a successful parse sets the error too.
  DWORD error = 1;
  ASSERT_TRUE(parse(b.data, b.data.size(), t, error));
  EXPECT_EQ(error, ERROR_SUCCESS);
  EXPECT_FALSE(t.extended);
  EXPECT_EQ(t.style, kDialogStyle);
  EXPECT_EQ(t.exStyle, 8u);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  EXPECT_EQ(t.cx, 105);
  EXPECT_EQ(t.cy, 45);
  EXPECT_TRUE(t.menu.isName());
  EXPECT_EQ(t.menu.name, u"MENU");
  EXPECT_TRUE(t.windowClass.isOrdinal());
  EXPECT_EQ(t.windowClass.ordinal, 0x0101);
  EXPECT_EQ(t.title, u"Radiolet!");
  EXPECT_TRUE(t.hasFont);
  EXPECT_EQ(t.pointSize, 8);
  EXPECT_EQ(t.face, u"MS Sans Serif");
  ASSERT_EQ(t.items.size(), 3u);

  const auto& button = t.items[0];
  EXPECT_EQ(button.style, 0x50010001u);
  EXPECT_EQ(button.x, 28);
  EXPECT_EQ(button.y, 24);
  EXPECT_EQ(button.cx, 50);
  EXPECT_EQ(button.cy, 14);
  EXPECT_EQ(button.id, 1002u);
  EXPECT_EQ(button.windowClass.ordinal, DLG_CLASS_BUTTON);
  EXPECT_EQ(button.text.name, u"Enable");
  EXPECT_TRUE(button.creationData.empty());

  const auto& icon = t.items[1];
  EXPECT_EQ(icon.windowClass.ordinal, DLG_CLASS_STATIC);
  EXPECT_TRUE(icon.text.isOrdinal());
  EXPECT_EQ(icon.text.ordinal, 128);

  const auto& custom = t.items[2];
  EXPECT_EQ(custom.exStyle, 0x200u);
  EXPECT_TRUE(custom.windowClass.isName());
  EXPECT_EQ(custom.windowClass.name, u"Custom");
  // An empty string counts as no text, neither a name nor an ordinal.
  EXPECT_TRUE(custom.text.isNone());
  EXPECT_EQ(custom.creationData, (std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3}));
}

TEST(DialogTemplateReader, WithoutSetFontThereIsNoFontField) {
  Bytes b;
  // Without DS_SETFONT the items follow the title directly: it ends at byte 26 and the item starts
  // at 28. A reader that expected a font anyway would take the item's bytes for it.
  b.u32(WS_POPUP).u32(0).u16(1).u16(0).u16(0).u16(10).u16(10).u16(0).u16(0).str(u"T");
  b.align4().u32(WS_CHILD).u32(0).u16(0).u16(0).u16(5).u16(5).u16(3).ordinal(DLG_CLASS_STATIC).str(u"s").u16(0);
  DialogTemplate t;
  DWORD error = 0;
  ASSERT_TRUE(parse(b.data, b.data.size(), t, error));
  EXPECT_FALSE(t.hasFont);
  EXPECT_TRUE(t.face.empty());
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].text.name, u"s");
}

TEST(DialogTemplateReader, ReadsAnExtendedTemplate) {
  const Bytes b = extendedTemplate();
  DialogTemplate t;
  DWORD error = 0;
  ASSERT_TRUE(parse(b.data, b.data.size(), t, error));
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.helpId, 77u);
  EXPECT_EQ(t.exStyle, 0x10u);
  EXPECT_EQ(t.style, kDialogStyle);
  EXPECT_EQ(t.cx, 100);
  EXPECT_EQ(t.title, u"Ext");
  EXPECT_EQ(t.pointSize, 9);
  EXPECT_EQ(t.fontWeight, 700);
  EXPECT_TRUE(t.fontItalic);
  EXPECT_EQ(t.fontCharset, 0xEE);
  EXPECT_EQ(t.face, u"Face");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].helpId, 5u);
  EXPECT_EQ(t.items[0].exStyle, 4u);
  EXPECT_EQ(t.items[0].style, 0x50010000u);
  EXPECT_EQ(t.items[0].id, 0x12345u);
  EXPECT_EQ(t.items[0].windowClass.ordinal, DLG_CLASS_EDIT);
  EXPECT_EQ(t.items[0].creationData, (std::vector<std::uint8_t>{9, 8}));
}

// Every strict prefix of a template is missing some field, so each must fail, never read on.
TEST(DialogTemplateReader, EveryCutShortTemplateFails) {
  for (const Bytes& whole : {standardTemplate(), extendedTemplate()}) {
    // Starts at 0: the empty copy still has a non-null address, so it fails as bad data and not as
    // a bad parameter.
    for (std::size_t n = 0; n < whole.data.size(); ++n) {
      DialogTemplate t;
      DWORD error = 0;
      EXPECT_FALSE(parse(whole.data, n, t, error)) << "prefix of " << n << " bytes";
      EXPECT_EQ(error, ERROR_INVALID_DATA) << "prefix of " << n << " bytes";
    }
  }
}

TEST(DialogTemplateReader, MalformedTemplatesFailCleanly) {
  // Each case edits a good template into a bad one.
  struct Case {
    const char* what;
    std::function<Bytes()> make;
  };
  auto withCount = [](std::uint16_t count) {
    Bytes b = standardTemplate();
    // Overwrites the 16-bit item count, low byte first. The template holds three items, so a count
    // of 4 sends the reader past byte 191.
    b.data[8] = count & 0xFF;
    b.data[9] = count >> 8;
    return b;
  };
  const Case cases[] = {
      {"one item more than it holds", [&] { return withCount(4); }},
      {"the largest item count", [&] { return withCount(0xFFFF); }},
      {"an unterminated title",
       [] {
         Bytes b;
         // Two zero words stand for no menu and no class; the title then ends with the data,
         // without its zero.
         b.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0).u16('R').u16('a');
         return b;
       }},
      {"an unterminated face",
       [] {
         Bytes b;
         b.u32(DS_SETFONT).u32(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0).str(u"T").u16(8).u16('M');
         return b;
       }},
      {"a font flag with no point size",
       [] {
         Bytes b;
         // Ends after the title at byte 26, exactly where the flag says a point size follows.
         b.u32(DS_SETFONT).u32(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0).str(u"T");
         return b;
       }},
      {"an ordinal mark with no ordinal",
       [] {
         Bytes b;
         // 0xFFFF in the menu field promises an ordinal, and the data stops before it.
         b.u32(0).u32(0).u16(0).u16(0).u16(0).u16(1).u16(1).u16(0xFFFF);
         return b;
       }},
      {"an item cut off inside the padding before it",
       [] {
         Bytes b;
         b.u32(0).u32(0).u16(1).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0).str(u"T");
         b.u8(0);  // 27 bytes: the item would start at 28
         return b;
       }},
      {"creation data longer than the template",
       [] {
         Bytes b;
         b.u32(0).u32(0).u16(1).u16(0).u16(0).u16(1).u16(1).u16(0).u16(0).str(u"");
         b.align4().u32(0).u32(0).u16(0).u16(0).u16(1).u16(1).u16(1).ordinal(DLG_CLASS_BUTTON).str(u"");
         // Claims 40 bytes of creation data where two are left.
         b.u16(40).u8(1).u8(2);
         return b;
       }},
      {"an extended template with an unterminated face",
       [] {
         Bytes b;
         b.u16(1).u16(0xFFFF).u32(0).u32(0).u32(DS_SETFONT).u16(0).u16(0).u16(0).u16(1).u16(1);
         // Complete up to the charset; the face has one character and no terminator.
         b.u16(0).u16(0).str(u"").u16(8).u16(400).u8(0).u8(0).u16('F');
         return b;
       }},
      {"an extended template announcing an item it lacks",
       [] {
         Bytes b;
         // The head is complete and ends at byte 32, on a boundary, so the missing item is the
         // only defect.
         b.u16(1).u16(0xFFFF).u32(0).u32(0).u32(0).u16(1).u16(0).u16(0).u16(1).u16(1);
         b.u16(0).u16(0).str(u"");
         return b;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes b = c.make();
    DialogTemplate t;
    DWORD error = 0;
    EXPECT_FALSE(parse(b.data, b.data.size(), t, error));
    EXPECT_EQ(error, ERROR_INVALID_DATA);
  }
}

TEST(DialogTemplateReader, NullDataIsAnInvalidParameter) {
  DialogTemplate t;
  DWORD error = 0;
  // The size is not zero, so the null pointer alone decides the error, which differs from that for
  // bad data.
  EXPECT_FALSE(parseDialogTemplate(nullptr, 100, t, error));
  EXPECT_EQ(error, ERROR_INVALID_PARAMETER);
}

TEST(DialogTemplateReader, BytesAfterTheLastItemAreIgnored) {
  Bytes b = standardTemplate();
  const std::size_t exact = b.data.size();
  b.u8(0x5A);  // an odd size: one stray byte
  DialogTemplate t;
  DWORD error = 0;
  ASSERT_TRUE(parse(b.data, b.data.size(), t, error));
  EXPECT_EQ(t.items.size(), 3u);
  // t already holds three items from the first parse, so finding three again shows that parsing
  // replaces them and does not add to them.
  ASSERT_TRUE(parse(b.data, exact, t, error));
  EXPECT_EQ(t.items.size(), 3u);
}

}  // namespace
