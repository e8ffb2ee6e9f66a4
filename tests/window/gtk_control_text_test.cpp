// How the gtk backend turns a control's UTF-16 text into what a GTK widget shows: the platform's
// '&' access-key marks become GTK's '_', a literal '_' stays literal, and any UTF-16 (pairs,
// and broken halves that must not become broken UTF-8) comes out as valid UTF-8.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "window/backends/gtk/ControlText.h"
#include "window/backends/gtk/TextScale.h"

namespace {

using plat::window::gtk::gtkControlText;

TEST(GtkControlText, AccessKeysAndLiteralUnderscores) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string withMnemonics;
    std::string plain;
  };
  const Case cases[] = {
      {"no marks", u"Disable", "Disable", "Disable"},
      {"trailing blanks are kept", u"Bluetooth is enabled.  ", "Bluetooth is enabled.  ", "Bluetooth is enabled.  "},
      {"an access key", u"&Enable", "_Enable", "&Enable"},
      {"a doubled mark is one ampersand", u"Radio && Co", "Radio & Co", "Radio && Co"},
      {"a literal underscore", u"hci_0", "hci__0", "hci_0"},
      {"a last lone mark is dropped", u"On&", "On", "On&"},
      {"empty", u"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gtkControlText(c.text, true), c.withMnemonics);
    EXPECT_EQ(gtkControlText(c.text, false), c.plain);
  }
}

TEST(GtkControlText, AnyUtf16BecomesValidUtf8) {
  struct Case {
    const char* what;
    std::u16string text;
    std::string utf8;
  };
  const Case cases[] = {
      {"two bytes", u"\u00C4rger", "\xC3\x84rger"},
      {"three bytes", u"\u20AC5",
       "\xE2\x82\xAC"
       "5"},
      {"a surrogate pair is one four-byte character", u"a\U0001F4F6b",
       "a\xF0\x9F\x93\xB6"
       "b"},
      {"a lone high half", std::u16string{u'a', char16_t(0xD83D), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"a lone low half", std::u16string{u'a', char16_t(0xDCF6), u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {"a high half at the end", std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
      {"two high halves", std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDCF6)},
       "\xEF\xBF\xBD\xF0\x9F\x93\xB6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(gtkControlText(c.text, false), c.utf8);
    EXPECT_EQ(gtkControlText(c.text, true), c.utf8);
  }
}

}  // namespace

// A template font grown with the desktop's text is written into the controls' CSS: in points
// with a decimal point whatever the locale (GTK sets the user's locale at start, and a decimal
// comma would void the whole rule).
TEST(GtkControlText, CssPointsAreLocaleFree) {
  struct Case {
    int pangoSize;
    const char* css;
  };
  const Case cases[] = {
      {8 * 1024, "8.000pt"},  // the template's 8 points at the default text size
      {13107, "12.800pt"},    // 8 x 16 / 10 points, at Sans 16
      {1, "0.001pt"},         // the smallest step keeps its leading zeros
      {6963, "6.800pt"},      // 8 x 8.5 / 10
      {100 * 1024 + 1, "100.001pt"},
  };
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = before ? before : "C";
  // Where the machine has a decimal-comma locale, the test runs in it; else in C.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  for (const Case& c : cases) {
    EXPECT_EQ(plat::window::gtk::cssPoints(c.pangoSize), c.css) << c.pangoSize;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}
