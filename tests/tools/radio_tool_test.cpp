// radiolet-radio, a process of its own, and this test process share one simulated radio: what either
// switches, the other sees as a stack event.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "SimRadio.h"
#include "platform/bluetooth.h"
#include "radiolet_version.h"

namespace {

using radiolet::test::ChildProcess;
using radiolet::test::EventQueue;
using radiolet::test::kDeadlineMs;
using radiolet::test::SimRadio;

// Each test has a SimRadio of its own, and its directory, handed to the tool in RADIOLET_SIM_DIR,
// is what joins the two processes to the same radio. Tests that must talk to the tool while it
// runs, such as those of watch, use start(); the others use run().
class RadioToolTest : public ::testing::Test {
 protected:
  std::map<std::string, std::string> env() const {
    return {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", m_radio.dir()}};
  }
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {RADIOLET_RADIO_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, env());
  }
  // Runs the tool to its end; its exit code and standard output.
  std::pair<int, std::string> run(const std::vector<std::string>& args, std::string* err = nullptr) const {
    auto tool = start(args);
    // Both streams are read before the wait, because a child blocked on a full pipe could not
    // reach its end.
    std::string out = tool->remainingStdout();
    std::string error = tool->remainingStderr();
    if (err != nullptr) {
      *err = error;
    }
    std::optional<int> code = tool->wait();
    EXPECT_TRUE(code.has_value()) << "radiolet-radio did not end";
    // -1 stands for a tool that did not end. A test that asks only for a non-zero code would
    // accept it, so it is the failed expectation above that makes such a test fail.
    return {code.value_or(-1), out};
  }

  SimRadio m_radio;
};

TEST_F(RadioToolTest, StatusPrintsTheModeThisProcessSet) {
  const std::pair<DWORD, const char*> cases[] = {
      {BTH_POWER_OFF, "off\n"}, {BTH_CONNECTABLE, "on (connectable)\n"}, {BTH_DISCOVERABLE, "on (discoverable)\n"}};
  for (const auto& [mode, printed] : cases) {
    ASSERT_EQ(BthSetMode(mode), 0);
    EXPECT_EQ(run({"status"}), std::make_pair(0, std::string(printed))) << "mode " << mode;
  }
}

TEST_F(RadioToolTest, SwitchesByTheToolAreEventsHere) {
  // A fresh simulated radio is already on, so this switch crosses no edge, and the first event due
  // in the queue is the BTE_STACK_DOWN of the first row.
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  EventQueue queue;
  struct Case {
    const char* command;
    DWORD mode;
    std::optional<DWORD> event;
  };
  // on -> connectable is no event; the next real edge shows that nothing came in between.
  const Case cases[] = {{"off", BTH_POWER_OFF, BTE_STACK_DOWN},
                        {"connectable", BTH_CONNECTABLE, BTE_STACK_UP},
                        {"on", BTH_DISCOVERABLE, std::nullopt},
                        {"off", BTH_POWER_OFF, BTE_STACK_DOWN},
                        {"on", BTH_DISCOVERABLE, BTE_STACK_UP}};
  for (const Case& c : cases) {
    EXPECT_EQ(run({c.command}), std::make_pair(0, std::string())) << c.command;
    // 99 is none of the radio's modes, so a BthGetMode that succeeds without writing the mode
    // fails the comparison below.
    DWORD mode = 99;
    ASSERT_EQ(BthGetMode(&mode), 0);
    EXPECT_EQ(mode, c.mode) << c.command;
    // A row without an event waits for nothing. After the third row (connectable to discoverable)
    // a stray BTE_STACK_UP would still be queued, and the fourth row would then read it in place
    // of its BTE_STACK_DOWN.
    if (c.event) {
      EXPECT_EQ(queue.next(kDeadlineMs), c.event) << c.command;
    }
  }
}

// The parameter is the signal that ends watch; both must give a normal exit with code 0.
class RadioToolWatchTest : public RadioToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(RadioToolWatchTest, WatchPrintsEachStackEventUntilInterrupted) {
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  auto watch = start({"watch"});
  // The switches below must not start before this line is seen: one made before watch has
  // registered need not reach it as an event.
  ASSERT_TRUE(watch->waitForStderr("watching")) << "watch never registered";
  EXPECT_EQ(watch->readStdoutLine(), "up") << "the state it starts from";

  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(watch->readStdoutLine(), "down");
  ASSERT_EQ(BthSetMode(BTH_CONNECTABLE), 0);
  EXPECT_EQ(watch->readStdoutLine(), "up");
  // Both modes count as up, so this switch must print nothing. Silence cannot be read, so the
  // radio is switched off next: an extra "up" would be the line read where "down" is expected.
  ASSERT_EQ(BthSetMode(BTH_DISCOVERABLE), 0);
  ASSERT_EQ(BthSetMode(BTH_POWER_OFF), 0);
  EXPECT_EQ(watch->readStdoutLine(), "down") << "connectable to discoverable printed";

  watch->signal(GetParam());
  EXPECT_EQ(watch->wait(), 0);
  // Nothing may follow the last "down", neither a late event nor a closing line caused by the
  // signal.
  EXPECT_EQ(watch->remainingStdout(), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, RadioToolWatchTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Every value other than SIGINT is named Terminate, so a third signal
                           // needs a name of its own here: GoogleTest does not accept two cases of
                           // one suite with the same name.
                           return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

TEST_F(RadioToolTest, WatchSeesASwitchByAThirdProcess) {
  auto watch = start({"watch"});
  ASSERT_TRUE(watch->waitForStderr("watching"));
  EXPECT_EQ(watch->readStdoutLine(), "up") << "a new simulated radio is on";
  // This run is a second tool process, so the change watch reports was made neither by itself nor
  // by the test process.
  EXPECT_EQ(run({"off"}).first, 0);
  EXPECT_EQ(watch->readStdoutLine(), "down");
  watch->signal(SIGINT);
  EXPECT_EQ(watch->wait(), 0);
}

// Like rfkill event, watch begins with the state it found, so a reader needs no status first.
TEST_F(RadioToolTest, WatchBeginsWithTheStateItFound) {
  const std::pair<DWORD, const char*> cases[] = {
      {BTH_POWER_OFF, "down"}, {BTH_CONNECTABLE, "up"}, {BTH_DISCOVERABLE, "up"}};
  for (const auto& [mode, first] : cases) {
    ASSERT_EQ(BthSetMode(mode), 0);
    auto watch = start({"watch"});
    EXPECT_EQ(watch->readStdoutLine(), first) << "mode " << mode;
    // The first line tells only the state found; the switch below also needs watch to be
    // listening.
    ASSERT_TRUE(watch->waitForStderr("watching")) << "mode " << mode;
    const bool on = mode != BTH_POWER_OFF;
    // The target always lies across the on/off edge. From BTH_CONNECTABLE, for example, going to
    // BTH_DISCOVERABLE would print no line, and the read below would have nothing to find.
    ASSERT_EQ(BthSetMode(on ? BTH_POWER_OFF : BTH_DISCOVERABLE), 0);
    EXPECT_EQ(watch->readStdoutLine(), on ? "down" : "up") << "then each change, from mode " << mode;
    watch->signal(SIGINT);
    EXPECT_EQ(watch->wait(), 0);
  }
}

TEST_F(RadioToolTest, ToggleSwitchesOffFromEitherOnModeAndOnFromOff) {
  // Off leads to BTH_DISCOVERABLE whichever on mode came before, so two toggles starting from
  // BTH_CONNECTABLE end in BTH_DISCOVERABLE and do not restore the first mode.
  const std::pair<DWORD, DWORD> cases[] = {
      {BTH_DISCOVERABLE, BTH_POWER_OFF}, {BTH_CONNECTABLE, BTH_POWER_OFF}, {BTH_POWER_OFF, BTH_DISCOVERABLE}};
  for (const auto& [before, after] : cases) {
    ASSERT_EQ(BthSetMode(before), 0);
    EXPECT_EQ(run({"toggle"}), std::make_pair(0, std::string())) << "from mode " << before;
    DWORD mode = 99;
    ASSERT_EQ(BthGetMode(&mode), 0);
    EXPECT_EQ(mode, after) << "from mode " << before;
  }
}

TEST_F(RadioToolTest, HelpListsEveryCommand) {
  auto [code, out] = run({"--help"});
  EXPECT_EQ(code, 0);
  for (const char* command : {"status", "on", "connectable", "off", "toggle", "watch", "--help", "--version"}) {
    // The spaces on both sides make this match a whole entry of the list. A bare "on" would also
    // be found inside "connectable", and its own missing entry would go unnoticed.
    EXPECT_NE(out.find(std::string("  ") + command + " "), std::string::npos) << command << " missing in:\n" << out;
  }
}

TEST_F(RadioToolTest, VersionAnswersToBothSpellings) {
  for (const char* option : {"--version", "-V"}) {
    std::string err;
    EXPECT_EQ(run({option}, &err), std::make_pair(0, std::string("radiolet-radio " RADIOLET_VERSION "\n"))) << option;
    EXPECT_EQ(err, "") << option;
  }
}

// As rfkill and bluetoothctl do: output that could not be written is a failure, said in one line, never a
// silent exit 0 with half an answer.
TEST_F(RadioToolTest, AFailedWriteToStandardOutputIsOneLineAndFailure) {
  // The commands that switch the radio are left out because they print nothing on success and so
  // have no write that could fail. Here watch ends without a signal, since its opening state line
  // already cannot be written.
  for (const char* command : {"status", "--help", "--version", "-V", "watch"}) {
    // Built directly because start() has no parameter for the child's output. Linux's /dev/full
    // accepts an open but fails each write with "No space left on device".
    ChildProcess tool({RADIOLET_RADIO_TOOL, command}, env(), radiolet::test::ChildOutput{"/dev/full", false, true});
    EXPECT_EQ(tool.remainingStderr(), "radiolet-radio: write error: No space left on device\n") << command;
    EXPECT_EQ(tool.wait(), 1) << command;
  }
}

struct Misuse : radiolet::test::NamedCase {
  std::vector<std::string> args;
};

class RadioToolMisuseTest : public RadioToolTest, public ::testing::WithParamInterface<Misuse> {};

TEST_P(RadioToolMisuseTest, MisuseIsOneLineOnStandardErrorAndFailure) {
  std::string err;
  auto [code, out] = run(GetParam().args, &err);
  EXPECT_NE(code, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(err.rfind("radiolet-radio: ", 0), 0u) << err;
}

INSTANTIATE_TEST_SUITE_P(Misuses, RadioToolMisuseTest,
                         ::testing::Values(Misuse{"NoCommand", {}}, Misuse{"UnknownCommand", {"bogus"}},
                                           Misuse{"ExtraArgument", {"status", "now"}}),
                         radiolet::test::caseName);

struct UnusableCase : radiolet::test::NamedCase {
  std::map<std::string, std::string> env;
  const char* line;  // the one line on standard error, for every command
};

// Not derived from RadioToolTest: each case brings its whole radio setting in env, and a working
// SimRadio has no part in it.
class RadioToolUnusableTest : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(RadioToolUnusableTest, ARadioThatCannotBeUsedIsOneLineSayingWhy) {
  // Reading, switching and watching must all stop at the same line, before anything is printed on
  // standard output.
  for (const char* command : {"status", "on", "off", "toggle", "watch"}) {
    auto tool = std::make_unique<ChildProcess>(std::vector<std::string>{RADIOLET_RADIO_TOOL, command}, GetParam().env);
    EXPECT_EQ(tool->remainingStdout(), "") << command;
    EXPECT_EQ(tool->remainingStderr(), GetParam().line) << command;
    EXPECT_EQ(tool->wait(), 1) << command;
  }
}

// The first case expects the mode 01777 word for word, so it needs a /tmp with exactly those
// permissions.
INSTANTIATE_TEST_SUITE_P(
    Radios, RadioToolUnusableTest,
    ::testing::Values(
        // A directory everyone may write to (here /tmp) is refused for the simulated radio.
        UnusableCase{{"SimDirectoryOpenToOthers"},
                     {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", "/tmp"}},
                     "radiolet-radio: the simulated radio's directory /tmp is open to other users (mode 01777, must be "
                     "0700)\n"},
        // Installed without BlueZ, and so without a system bus: no radio, and nothing else stands in for it.
        UnusableCase{{"NoBluezInstalled"},
                     {{"RADIOLET_RADIO", ""}, {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/radiolet-bus"}},
                     "radiolet-radio: Bluetooth's service (BlueZ) is not installed\n"},
        UnusableCase{{"NoSystemBus"},
                     {{"RADIOLET_RADIO", "bluez"}, {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/radiolet-bus"}},
                     "radiolet-radio: cannot reach the system bus: Could not connect: No such file or directory\n"}),
    radiolet::test::caseName);

// The text says "off", yet the tool must not take a state from it: status succeeds with the fresh
// radio's mode, and the warning goes to standard error, which leaves standard output fit for a
// script.
TEST_F(RadioToolTest, AGarbledModeFileIsSaidOnceAndReadsAsAFreshRadio) {
  m_radio.writeModeFile("radio=off\n");
  std::string err;
  EXPECT_EQ(run({"status"}, &err), std::make_pair(0, std::string("on (connectable)\n")));
  EXPECT_EQ(err, "radiolet-radio: the simulated radio's mode file " + m_radio.dir() +
                     "/mode is garbled; it reads as a fresh radio (on)\n");
}

TEST_F(RadioToolTest, VerboseAddsTheCauseAndThePlatformsNumber) {
  std::string err;
  // start() would pass the directory of m_radio, which works; this failure needs /tmp.
  auto tool = std::make_unique<ChildProcess>(
      std::vector<std::string>{RADIOLET_RADIO_TOOL, "--verbose", "status"},
      std::map<std::string, std::string>{{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", "/tmp"}});
  EXPECT_EQ(tool->remainingStderr(),
            "radiolet-radio: the simulated radio's directory /tmp is open to other users (mode 01777, must be 0700)\n"
            "radiolet-radio: cannot read the radio: there is no radio (platform error 55)\n");
  EXPECT_EQ(tool->wait(), 1);
  // The option is taken after the command as well as before it. Nothing has switched m_radio, so
  // it reads as a fresh radio.
  EXPECT_EQ(run({"status", "--verbose"}), std::make_pair(0, std::string("on (connectable)\n")))
      << "status's first line stays as it is";
}

}  // namespace
