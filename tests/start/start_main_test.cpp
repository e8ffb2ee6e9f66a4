// The start routine in a process of its own: what main hands WinMain, and the exit code and the line on
// standard error that come of WinMain's result or of an exception leaving it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "NamedCase.h"
#include "TempDir.h"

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
