// The terminal backend's control text: access-key marks, UTF-16 to code points, and nothing that
// could reach the terminal as a control character.
#include <gtest/gtest.h>

#include <string>

#include "NamedCase.h"
#include "terminal/CellText.h"

namespace {

using radiolet::test::caseName;
using radiolet::test::NamedCase;

// One row of the table below. The inner braces that open each row fill the NamedCase base, which
// holds the name caseName is given to work with.
struct TextCase : NamedCase {
  std::u16string text;
  // When true, an ampersand marks an access key and is dropped, and a doubled one stands for a
  // single ampersand; when false, as for a caption, "R&D" stays as it is.
  bool accessKeys;
  std::wstring shown;
};

class CellTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CellTextTest, ShowsTheTextAsTheTerminalShouldShowIt) {
  const TextCase& c = GetParam();
  EXPECT_EQ(plat::window::terminal::cellText(c.text, c.accessKeys), c.shown);
}

const wchar_t kReplacement = 0xFFFD;

// The pair row is D83D DCF6 in UTF-16: 0x10000 + (0x3D << 10) + 0xF6 = 0x1F4F6, one wchar_t, which
// therefore has to be wider than 16 bits. The lone-half rows use the same two halves, each without
// its partner. The last row joins two rules: the mark goes, yet the control character after it is
// still replaced.
INSTANTIATE_TEST_SUITE_P(
    Texts, CellTextTest,
    ::testing::Values(
        TextCase{{"Plain"}, u"Bluetooth is enabled.", true, L"Bluetooth is enabled."},
        TextCase{{"AccessKeyMarkDropped"}, u"&Enable", true, L"Enable"},
        TextCase{{"DoubledMarkIsOneAmpersand"}, u"Radio && more", true, L"Radio & more"},
        TextCase{{"MarkAtTheEndShowsNothing"}, u"Enable&", true, L"Enable"},
        TextCase{{"CaptionKeepsItsAmpersands"}, u"R&D", false, L"R&D"},
        TextCase{
            {"SurrogatePairIsOneCodePoint"}, u"\U0001F4F6 on", true, std::wstring{wchar_t(0x1F4F6), L' ', L'o', L'n'}},
        TextCase{{"LoneHighHalfReplaced"},
                 std::u16string{u'a', char16_t(0xD83D), u'b'},
                 true,
                 std::wstring{L'a', kReplacement, L'b'}},
        TextCase{
            {"LoneLowHalfReplaced"}, std::u16string{char16_t(0xDCF6), u'b'}, true, std::wstring{kReplacement, L'b'}},
        TextCase{{"HighHalfAtTheEndReplaced"},
                 std::u16string{u'a', char16_t(0xD83D)},
                 true,
                 std::wstring{L'a', kReplacement}},
        // An escape sequence in a text would reach the terminal as a command: clear the screen here.
        TextCase{{"EscapeNeverReachesTheTerminal"}, u"\x1b[2Jgone", true, std::wstring{kReplacement} + L"[2Jgone"},
        TextCase{
            {"TabsAndNewlinesReplaced"}, u"a\tb\nc", false, std::wstring{L'a', kReplacement, L'b', kReplacement, L'c'}},
        TextCase{{"C1ControlReplaced"}, u"a\u009bb", false, std::wstring{L'a', kReplacement, L'b'}},
        TextCase{{"MarkBeforeAControlStillReplacesIt"}, u"&\x07", true, std::wstring{kReplacement}}),
    caseName);

}  // namespace
