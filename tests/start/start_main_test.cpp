// The start routine in a process of its own: what main hands WinMain, and the exit code and the line on
// standard error that come of WinMain's result or of an exception leaving it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "NamedCase.h"
#include "TempDir.h"
#include "radiolet_version.h"

namespace radiolet::test {
namespace {

struct MainCase : radiolet::test::NamedCase {
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // the whole of standard output
  std::string err;  // the whole of standard error
};

class StartRoutineTest : public ::testing::TestWithParam<MainCase> {};

TEST_P(StartRoutineTest, PassesTheArgumentsAndLeavesWithWhatWinMainGave) {
  const MainCase& c = GetParam();
  std::vector<std::string> argv = {START_PROBE};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  ChildProcess probe(argv, {{"RADIOLET_WINDOW", "headless"}});
  EXPECT_EQ(probe.wait(), c.exitCode);
  EXPECT_EQ(probe.remainingStdout(), c.out);
  EXPECT_EQ(probe.remainingStderr(), c.err);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartRoutineTest,
    ::testing::Values(
        MainCase{"NoArguments", {}, 0, "instance=module previous=null show=10 line=\n", ""},
        MainCase{"ArgumentsAsUtf16",
                 {"a b", "\xC3\xA9"},
                 0,
                 "instance=module previous=null show=10 line=0022 0061 0020 0062 0022 0020 00e9 \n",
                 ""},
        MainCase{"ResultIsTheExitCode", {"return", "2"}, 2, "", ""},
        MainCase{"MinusOneLeavesAs255", {"return", "-1"}, 255, "", ""},
        MainCase{
            "AFailedShowSaysWhy", {"fail-show"}, 255, "", "start_probe: cannot show the dialog: platform error 13\n"},
        MainCase{"AnExceptionIsReported",
                 {"throw"},
                 70,
                 "",
                 "start_probe: stopped by an unhandled exception: the probe threw\n"},
        MainCase{"SoIsOneOfNoKnownType",
                 {"throw-other"},
                 70,
                 "",
                 "start_probe: stopped by an unhandled exception of unknown type\n"}),
    radiolet::test::caseName);

struct OptionCase : radiolet::test::NamedCase {
  std::vector<std::string> args;
  int exitCode;
  std::vector<std::string> outHolds;  // texts standard output must hold; none: it must be empty
  std::string err;                    // the whole of standard error
  std::string outPath = "";           // standard output into this file instead of a pipe
};

class StartOptionsTest : public ::testing::TestWithParam<OptionCase> {};

// Answered before WinMain runs: the probe's WinMain would print what it was given, so output holding
// nothing but the answer shows that no window was ever begun.
TEST_P(StartOptionsTest, AnswersBeforeAnyWindow) {
  const OptionCase& c = GetParam();
  std::vector<std::string> argv = {START_PROBE};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  ChildProcess probe(argv, {{"RADIOLET_WINDOW", "headless"}}, ChildOutput{c.outPath, c.outPath.empty(), true});
  const std::string out = c.outPath.empty() ? probe.remainingStdout() : "";
  EXPECT_EQ(probe.remainingStderr(), c.err);
  EXPECT_EQ(probe.wait(), c.exitCode);
  if (c.outHolds.empty()) {
    EXPECT_EQ(out, "");
  }
  for (const std::string& text : c.outHolds) {
    EXPECT_NE(out.find(text), std::string::npos) << text << " missing in:\n" << out;
  }
  EXPECT_EQ(out.find("instance="), std::string::npos) << "WinMain ran";
}

INSTANTIATE_TEST_SUITE_P(
    Options, StartOptionsTest,
    ::testing::Values(
        // What it is, what it reads and how it ends.
        OptionCase{"Help",
                   {"--help"},
                   0,
                   {"usage: radiolet", "Bluetooth", "RADIOLET_RADIO", "RADIOLET_WINDOW", "exit status", "255"},
                   ""},
        OptionCase{"ShortHelp", {"-h"}, 0, {"usage: radiolet"}, ""},
        OptionCase{"Version", {"--version"}, 0, {"radiolet " RADIOLET_VERSION "\n"}, ""},
        OptionCase{"ShortVersion", {"-V", "ignored"}, 0, {"radiolet " RADIOLET_VERSION "\n"}, ""},
        OptionCase{"UnknownOption", {"--bogus"}, 2, {}, "start_probe: unknown option '--bogus' (try --help)\n"},
        OptionCase{"UnknownShortOption", {"-x"}, 2, {}, "start_probe: unknown option '-x' (try --help)\n"},
        OptionCase{"HelpThatCannotBeWritten",
                   {"--help"},
                   1,
                   {},
                   "start_probe: write error: No space left on device\n",
                   "/dev/full"},
        OptionCase{"VersionThatCannotBeWritten",
                   {"--version"},
                   1,
                   {},
                   "start_probe: write error: No space left on device\n",
                   "/dev/full"}),
    radiolet::test::caseName);

// Options end at "--" or at the first argument that is not one: the rest is the program's own line.
TEST(StartOptionsOperandsTest, AfterTheOptionsEverythingIsWinMainsLine) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--", "--help"}, std::vector<std::string>{"word", "--help"}}) {
    std::vector<std::string> argv = {START_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess probe(argv, {{"RADIOLET_WINDOW", "headless"}});
    EXPECT_EQ(probe.wait(), 0) << args[0];
    EXPECT_EQ(probe.remainingStdout().rfind("instance=module", 0), 0u) << args[0];
  }
}

// main begins the Bluetooth stack before WinMain runs, on a thread of its own. The program's reads use that
// very stack, and what its choice has to say comes once, when the radio is first used: a second stack made
// on first use would say it again, and a program that never reads the radio (the cases above) hears nothing.
// Without BlueZ and with no radio named there is no radio at all: no simulated one stands in, unasked.
TEST(StartRoutineRadioTest, TheStackBegunAtStartIsTheOneUsedAndItsChoiceIsToldOnceAtFirstUse) {
  TempDir sim;
  ChildProcess probe({START_PROBE, "radio"}, {{"RADIOLET_WINDOW", "headless"},
                                              {"RADIOLET_RADIO", ""},
                                              {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/radiolet-no-bus"},
                                              {"RADIOLET_SIM_DIR", sim.path()}});
  EXPECT_EQ(probe.wait(), 0);
  // ERROR_DEV_NOT_EXIST, the mode left as it was.
  EXPECT_EQ(probe.remainingStdout(), "result=55 mode=99\nresult=55 mode=99\n");
  EXPECT_EQ(probe.remainingStderr(), "start_probe: Bluetooth's service (BlueZ) is not installed\n");
}

}  // namespace
}  // namespace radiolet::test
