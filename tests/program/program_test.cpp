// The program as a process on the headless window backend and the simulated radio (its test build,
// build/radiolet-driven), switched from outside as another program of the user would: its texts end on
// the radio's state however many reports wait for its dialog and whenever the radio changes during its
// start. And build/radiolet, the program as installed, which has no headless backend at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "ModeFileWriter.h"
#include "NamedCase.h"
#include "RemoteProgram.h"
#include "TempDir.h"
#include "platform/window.h"

namespace radiolet::test {
namespace {

constexpr int kClosed = 2;  // the dialog's result when the user cancels it

std::string modeContent(bool on) { return on ? "2\n" : "0\n"; }

class ProgramProcessTest : public ::testing::Test {
 protected:
  // radiolet-radio on the same radio: its first line of output, and its exit code.
  std::pair<std::string, std::optional<int>> tool(const std::string& command) {
    ChildProcess run({RADIOLET_RADIO_TOOL, command}, {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", m_radioDir}});
    std::string line = run.readStdoutLine().value_or("");
    return {line, run.wait()};
  }

  void SetUp() override {
    // Where a user's radio lives ($XDG_RUNTIME_DIR): a memory file system, where a switch costs no
    // journal. Each test runs in a process of its own, so the environment is this test's.
    struct stat shm {};
    if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK) == 0) {
      ::setenv("TMPDIR", "/dev/shm", 1);
    }
    m_tmp.emplace();
    m_radioDir = *m_tmp / "radio";
    ASSERT_EQ(::mkdir(m_radioDir.c_str(), 0700), 0);
  }

  // Reads the next two lines, the texts of a report (or of the start) of the radio being `on`.
  void expectTexts(RemoteProgram& program, bool on, const std::string& what, const Deadline& deadline = Deadline()) {
    EXPECT_EQ(program.nextLine(deadline), stateLine(on)) << what;
    EXPECT_EQ(program.nextLine(deadline), buttonLine(on)) << what;
  }

  void closeWithEsc(RemoteProgram& program) {
    program.send("key " + std::to_string(VK_ESCAPE));
    EXPECT_EQ(program.wait(), kClosed) << program.stderrText();
  }

  std::optional<TempDir> m_tmp;
  std::string m_radioDir;
};

TEST_F(ProgramProcessTest, EveryReportOfABurstWhileTheDialogIsBusyIsShownInOrder) {
  // Ten times what a fixed quota of 10000 posted messages would hold.
  constexpr int kBurst = 100000;
  // Held in the handler of the burst's first report: the start's two texts, the check's two, its own two.
  constexpr int kHoldAfter = 6;
  ModeFileWriter writer(m_radioDir);
  writer.write(modeContent(true));
  RemoteProgram program(m_radioDir, kHoldAfter);
  expectTexts(program, true, "at start");
  // The worker listens: a switch shows.
  writer.writeAndWaitUntilRead(modeContent(false));
  expectTexts(program, false, "the switch before the burst");
  ASSERT_FALSE(HasFailure());

  // Each change is read by the program before the next is made, so each is one edge and one report.
  bool on = false;
  for (int k = 1; k <= kBurst; ++k) {
    on = !on;
    writer.write(modeContent(on));
    ASSERT_TRUE(writer.waitUntilRead()) << "change " << k << " of the burst was never read";
    if (k == 1) {
      ASSERT_EQ(program.nextLine(), stateLine(true));
      ASSERT_EQ(program.nextLine(), buttonLine(true));
      ASSERT_EQ(program.nextLine(), "held") << "the dialog's thread is busy from here on";
    }
  }
  program.release();

  const Deadline deadline(std::chrono::seconds(120));
  bool shown = true;
  for (int k = 2; k <= kBurst; ++k) {
    shown = !shown;
    const std::optional<std::string> state = program.nextLine(deadline);
    const std::optional<std::string> button = program.nextLine(deadline);
    ASSERT_TRUE(state && button) << "report " << k << " of " << kBurst << " was never shown";
    ASSERT_EQ(*state, stateLine(shown)) << "report " << k;
    ASSERT_EQ(*button, buttonLine(shown)) << "report " << k;
  }
  EXPECT_EQ(shown, on) << "the texts end on the radio's state";
  closeWithEsc(program);
}

TEST_F(ProgramProcessTest, ADirectoryRemovedAndMadeAgainIsFollowedByTheWindowAndItsButton) {
  ModeFileWriter(m_radioDir).write(modeContent(false));
  RemoteProgram program(m_radioDir);
  expectTexts(program, false, "at start");
  std::filesystem::remove_all(m_radioDir);
  expectTexts(program, true, "the directory gone: what a program starting now finds, a new radio");
  // radiolet-radio makes it again, as it does when it finds none, and switches the radio off there.
  EXPECT_EQ(tool("off"), std::make_pair(std::string(), std::optional<int>(0)));
  expectTexts(program, false, "switched off in the new directory");
  // The window's button acts on the new directory, where radiolet-radio reads it.
  program.send("click 1002");
  expectTexts(program, true, "Enable pressed");
  EXPECT_EQ(tool("status"), std::make_pair(std::string("on (discoverable)"), std::optional<int>(0)));
  closeWithEsc(program);
}

struct StartCase : NamedCase {
  bool startOn;
  // The modes the radio is put in while the dialog's thread is held after showing the state it read,
  // before its worker listens.
  std::vector<int> changes;
};

class StartTest : public ProgramProcessTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, AChangeBeforeTheWorkerListensIsShownAndNothingElseIs) {
  const StartCase& c = GetParam();
  ModeFileWriter writer(m_radioDir);
  writer.write(modeContent(c.startOn));
  // Held after the two texts of the state read at start: the monitor is not started yet.
  RemoteProgram program(m_radioDir, 2);
  expectTexts(program, c.startOn, "at start");
  ASSERT_EQ(program.nextLine(), "held");
  bool on = c.startOn;
  for (int mode : c.changes) {
    writer.writeAndWaitUntilRead(std::to_string(mode) + "\n");
    on = mode != 0;
  }
  program.release();
  if (on != c.startOn) {
    expectTexts(program, on, "the change made during the start");
  }
  // The next thing shown is the next switch: no report of a change that did not happen came first.
  writer.write(modeContent(!on));
  expectTexts(program, !on, "the switch after the start");
  closeWithEsc(program);
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTest,
                         ::testing::Values(StartCase{"OnSwitchedOff", true, {0}},
                                           StartCase{"OffSwitchedOn", false, {2}},
                                           StartCase{"OffToConnectable", false, {1}}, StartCase{"Unchanged", true, {}},
                                           StartCase{"DiscoverableToConnectable", true, {1}},
                                           StartCase{"OffAndOnAgain", true, {0, 2}}),
                         caseName);

// What a test build is driven through is not in the program: named, the headless backend is a name like
// any other this build does not have, and nothing is written on the remote console's trace.
TEST_F(ProgramProcessTest, TheInstalledProgramCannotBeDrivenAsItsTestBuildIs) {
  RemoteProgram program(m_radioDir, 0, Launch{{}, {}, RADIOLET_SHIPPED_PROGRAM});
  EXPECT_EQ(program.nextLine(), std::nullopt) << "it wrote a trace";
  EXPECT_EQ(program.wait(), 255);
  EXPECT_EQ(program.stderrText(),
            "radiolet: cannot show the dialog: RADIOLET_WINDOW names no window backend of this build: \"headless\" "
            "(built: gtk, terminal)\n");
}

}  // namespace
}  // namespace radiolet::test
