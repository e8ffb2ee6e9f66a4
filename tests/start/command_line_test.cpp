// The command line WinMain is given: main's arguments after the program's name, as UTF-16, quoted so
// they could be split back, and never failing on bytes that are not UTF-8.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "NamedCase.h"
#include "start/CommandLine.h"
#include "start/FailureReport.h"

namespace plat::start {
namespace {

struct LineCase : radiolet::test::NamedCase {
  // The count alone marks the end, since no null pointer follows the last argument as in main's
  // own argv. An empty list gives a count of 0 and a data() that may be null.
  std::vector<const char*> argv;
  std::u16string expected;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, JoinsTheArgumentsAfterTheProgramName) {
  const LineCase& c = GetParam();
  // The case's name is streamed because the names hold blanks, which GoogleTest refuses in a
  // test's name; the suite below therefore passes no name generator and its tests are merely
  // numbered.
  EXPECT_EQ(commandLineFrom(static_cast<int>(c.argv.size()), c.argv.data()), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(LineCase{"no arguments", {"radiolet"}, u""}, LineCase{"no program name either", {}, u""},
                      LineCase{"plain words", {"radiolet", "-x", "two"}, u"-x two"},
                      LineCase{"a blank inside", {"radiolet", "a b"}, u"\"a b\""},
                      LineCase{"an empty argument", {"radiolet", "", "x"}, u"\"\" x"},
                      LineCase{"a quote", {"radiolet", "say \"hi\""}, u"\"say \\\"hi\\\"\""},
                      LineCase{"backslashes before a quote double", {"radiolet", "a\\\" b"}, u"\"a\\\\\\\" b\""},
                      LineCase{"backslashes at the end of a quoted argument double",
                               {"radiolet", "c:\\my dir\\"},
                               u"\"c:\\my dir\\\\\""},
                      LineCase{"backslashes elsewhere stay", {"radiolet", "a\\b"}, u"a\\b"},
                      LineCase{"UTF-8 becomes UTF-16",
                               {"radiolet", "gr\xC3\xBC\xC3\x9F", "\xF0\x9F\x93\xB6"},
                               u"gr\u00FC\u00DF \U0001F4F6"}));

struct Utf8Case : radiolet::test::NamedCase {
  std::string bytes;
  std::u16string expected;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, ReplacesWhatIsNotWellFormed) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(utf16FromUtf8(c.bytes), c.expected) << c.name;
}

// Each byte that belongs to no well-formed sequence becomes one U+FFFD, not each broken sequence:
// E2 82 at the end gives two, ED A0 80 three. Decoding resumes at the very next byte, so the "("
// after a lone E2 survives.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test,
                         ::testing::Values(Utf8Case{"three-byte form", "\xE2\x82\xAC", u"\u20AC"},
                                           Utf8Case{"the largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                                           Utf8Case{"a lone continuation byte", "a\x80z", u"a\uFFFDz"},
                                           Utf8Case{"a sequence cut short at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
                                           Utf8Case{"a sequence broken by ASCII", "\xE2(x", u"\uFFFD(x"},
                                           Utf8Case{"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
                                           Utf8Case{"an encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                                           Utf8Case{"a byte that starts nothing", "\xFF", u"\uFFFD"}));

TEST(ProgramName, IsTheLastPartOfTheInvocation) {
  EXPECT_STREQ(programName("/work/build/radiolet"), "radiolet");
  EXPECT_STREQ(programName("radiolet-dev"), "radiolet-dev");
  // A null, an empty text and a path ending in a slash all leave no last part, so the fixed name
  // stands in.
  EXPECT_STREQ(programName(nullptr), "radiolet");
  EXPECT_STREQ(programName(""), "radiolet");
  EXPECT_STREQ(programName("dir/"), "radiolet");
}

}  // namespace
}  // namespace plat::start
