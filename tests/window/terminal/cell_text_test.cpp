// The terminal backend's control text: access-key marks, UTF-16 to code points, and nothing that
// could reach the terminal as a control character.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>

#include "NamedCase.h"
#include "window/backends/terminal/CellText.h"

namespace {

using radiolet::test::caseName;
using radiolet::test::NamedCase;

struct TextCase : NamedCase {
  std::u16string text;
  bool accessKeys;
  std::wstring shown;
};

class CellTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CellTextTest, ShowsTheTextAsTheTerminalShouldShowIt) {
  const TextCase& c = GetParam();
  EXPECT_EQ(plat::window::terminal::cellText(c.text, c.accessKeys), c.shown);
}

const wchar_t kReplacement = 0xFFFD;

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

struct CutCase : NamedCase {
  std::wstring text;
  int columns;
  std::wstring kept;
};

class FirstColumnsTest : public ::testing::TestWithParam<CutCase> {
 protected:
  // Wide characters take two cells only where the locale says so, as under the user's UTF-8 one.
  void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

TEST_P(FirstColumnsTest, KeepsTheLongestStartThatFits) {
  const CutCase& c = GetParam();
  std::wstring kept = plat::window::terminal::firstColumns(c.text, c.columns);
  EXPECT_EQ(kept, c.kept);
  EXPECT_LE(plat::window::terminal::cellWidth(kept), std::max(c.columns, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FirstColumnsTest,
    ::testing::Values(CutCase{{"FitsWhole"}, L"Bluetooth is disabled.", 22, L"Bluetooth is disabled."},
                      CutCase{{"CutToTheWidth"}, L"Bluetooth is disabled.", 10, L"Bluetooth "},
                      CutCase{{"OneColumn"}, L"Bluetooth", 1, L"B"}, CutCase{{"NoColumns"}, L"Bluetooth", 0, L""},
                      // A wide character that would straddle the edge is left out whole.
                      CutCase{{"WideCharacterNotHalved"}, L"\u65e5\u672c", 3, L"\u65e5"},
                      CutCase{{"CombiningMarkTakesNoCell"}, L"e\u0301x", 1, L"e\u0301"}),
    caseName);

}  // namespace
