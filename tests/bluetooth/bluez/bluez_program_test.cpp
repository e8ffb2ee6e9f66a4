// The program's radio switch, its radio state monitor and radiolet-radio, all on the mock BlueZ.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/bind/bind.hpp>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "BluezTestFixture.h"
#include "CBluetoothRadio.h"
#include "ChildProcess.h"
#include "Deadline.h"
#include "EventQueue.h"
#include "Latch.h"
#include "NamedCase.h"
#include "RadioStateMonitor.h"
#include "UnixListener.h"
#include "bluetooth/testing/Testing.h"
#include "kernel/testing/Testing.h"

namespace radiolet::testbus {
namespace {

using radiolet::test::ChildProcess;
using radiolet::test::Deadline;
using radiolet::test::EventQueue;

class BluezProgramTest : public BluezFixture {
 protected:
  void useBluez() {
    auto made = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
    ASSERT_TRUE(made);
    plat::bluetooth::testing::useBackend(std::move(made));
  }
  void TearDown() override {
    plat::kernel::testing::onWaitBlocks(nullptr);
    plat::bluetooth::testing::useBackend(nullptr);
  }

  // Both adapters as (Powered, Discoverable) read from the mock.
  std::vector<std::pair<bool, bool>> adapters() {
    std::vector<std::pair<bool, bool>> flags;
    for (const char* name : {"hci0", "hci1"}) {
      flags.emplace_back(bluez.adapterFlag(name, "Powered"), bluez.adapterFlag(name, "Discoverable"));
    }
    return flags;
  }

  static std::unique_ptr<ChildProcess> tool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{RADIOLET_RADIO_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<ChildProcess>(argv, std::map<std::string, std::string>{{"RADIOLET_RADIO", "bluez"}});
  }
  // Runs radiolet-radio to its end: exit code and standard output.
  static std::pair<int, std::string> run(const std::vector<std::string>& args) {
    auto child = tool(args);
    std::string out = child->remainingStdout();
    child->remainingStderr();
    return {child->wait().value_or(-1), out};
  }
};

TEST_F(BluezProgramTest, RadioSwitchTogglesEveryAdapterFromTheRealMode) {
  bluez.start();
  // Connectable, as set elsewhere: on, so the press switches off.
  addAdapters({{"hci0", true, false}, {"hci1", false, false}});
  ASSERT_NO_FATAL_FAILURE(useBluez());
  CBluetoothRadio radio;

  ASSERT_TRUE(radio.IsEnabled());
  radio.Disable();
  EXPECT_EQ(adapters(), (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
  ASSERT_FALSE(radio.IsEnabled());
  radio.Enable();
  EXPECT_EQ(adapters(), (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}})) << "on means discoverable";
  EXPECT_TRUE(radio.IsEnabled());

  // The stack learns of the service going from the bus, after the mock has gone: its stack-down event
  // says it has.
  EventQueue events;
  bluez.stop();
  ASSERT_EQ(events.next(radiolet::test::kDeadlineMs), std::optional<DWORD>(BTE_STACK_DOWN));
  EXPECT_FALSE(radio.IsEnabled()) << "no BlueZ reads as off";
}

class Reports {
 public:
  void Add(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(on);
    m_changed.notify_all();
  }
  bool WaitFor(const std::vector<bool>& calls) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, radiolet::test::kDeadline, [&] { return m_calls == calls; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<bool> m_calls;
};

TEST_F(BluezProgramTest, MonitorReportsEveryUpAndDownWhateverSwitchedIt) {
  bluez.start();
  addAdapters({{"hci0", true, false}, {"hci1", true, false}});
  ASSERT_NO_FATAL_FAILURE(useBluez());

  Reports reports;
  CRadioStateMonitor monitor;
  // Act only once the worker is parked on its queue, so it is registered for the events.
  radiolet::test::Latch parked;
  const DWORD self = GetCurrentThreadId();
  plat::kernel::testing::onWaitBlocks([&](DWORD thread) {
    if (thread != self) {
      parked.open();
    }
  });
  monitor.Start(boost::bind(&Reports::Add, &reports, boost::placeholders::_1));
  ASSERT_TRUE(parked.wait(radiolet::test::kDeadline));
  plat::kernel::testing::onWaitBlocks(nullptr);

  bluez.setFromOutside("hci0", "Powered", "false");
  bluez.removeAdapter("hci1");  // unplugged: the last powered one gone
  ASSERT_TRUE(reports.WaitFor({false}));
  bluez.addAdapter("hci1");
  ASSERT_TRUE(reports.WaitFor({false, true}));
  bluez.stop();
  ASSERT_TRUE(reports.WaitFor({false, true, false}));

  monitor.Stop();
  EXPECT_TRUE(reports.WaitFor({false, true, false})) << "nothing more after the service went";
}

TEST_F(BluezProgramTest, RadioletRadioReadsSwitchesAndWatchesBlueZ) {
  bluez.start();
  addAdapters({{"hci0", true, false}, {"hci1", false, false}});

  EXPECT_EQ(run({"status"}), std::make_pair(0, std::string("on (connectable)\n")));
  EXPECT_EQ(run({"on"}).first, 0);
  EXPECT_EQ(adapters(), (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));
  EXPECT_EQ(run({"status"}), std::make_pair(0, std::string("on (discoverable)\n")));
  EXPECT_EQ(run({"connectable"}).first, 0);
  EXPECT_EQ(adapters(), (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
  EXPECT_EQ(run({"off"}).first, 0);
  EXPECT_EQ(run({"status"}), std::make_pair(0, std::string("off\n")));

  auto watch = tool({"watch"});
  ASSERT_TRUE(watch->waitForStderr("watching"));
  EXPECT_EQ(watch->readStdoutLine(), "down") << "the state it starts from";
  bluez.setFromOutside("hci1", "Powered", "true");
  EXPECT_EQ(watch->readStdoutLine(), "up");
  bluez.stop();
  EXPECT_EQ(watch->readStdoutLine(), "down");
  watch->signal(SIGINT);
  EXPECT_EQ(watch->wait(), 0);

  // With BlueZ gone, radiolet-radio reads nothing silently wrong: it fails, saying so.
  auto status = tool({"status"});
  EXPECT_EQ(status->remainingStdout(), "");
  EXPECT_FALSE(status->remainingStderr().empty());
  EXPECT_NE(status->wait().value_or(0), 0);
}

}  // namespace
}  // namespace radiolet::testbus

namespace radiolet::testbus {
namespace {

// radiolet-radio against BlueZ in each state a real machine can be in, with what it prints.
struct ToolCase : radiolet::test::NamedCase {
  enum Setup {
    NoBluetoothd,
    NoAdapter,
    Unblocked,
    SoftBlocked,
    HardBlocked,
    BothBlocked,
    SoftBlockedNotWritable
  } setup;
  const char* command;
  int exitCode;
  const char* out;
  const char* err;
};

class BluezToolTest : public BluezFixture, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(BluezToolTest, SaysWhatHappenedInOnePlainLine) {
  const ToolCase& c = GetParam();
  if (c.setup != ToolCase::NoBluetoothd) {
    bluez.startLikeBluetoothd({});
    if (c.setup != ToolCase::NoAdapter) {
      bluez.rfkillAdd(0, 2, "hci0");
      bluez.addAdapter("hci0");
      const bool soft = c.setup == ToolCase::SoftBlocked || c.setup == ToolCase::SoftBlockedNotWritable ||
                        c.setup == ToolCase::BothBlocked;
      bluez.rfkillSetBlocks(0, soft, c.setup == ToolCase::HardBlocked || c.setup == ToolCase::BothBlocked);
    }
    if (c.setup == ToolCase::SoftBlockedNotWritable) {
      bluez.rfkillRefuseWrites();
    }
  }
  ChildProcess tool({RADIOLET_RADIO_TOOL_DRIVEN, c.command}, {{"RADIOLET_RADIO", "bluez"}});
  EXPECT_EQ(tool.remainingStdout(), c.out);
  EXPECT_EQ(tool.remainingStderr(), c.err);
  EXPECT_EQ(tool.wait(), c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    States, BluezToolTest,
    ::testing::Values(
        ToolCase{{"NoBluetoothd"},
                 ToolCase::NoBluetoothd,
                 "status",
                 1,
                 "",
                 "radiolet-radio: cannot read the radio: the Bluetooth service (bluetoothd) is not running\n"},
        ToolCase{{"NoAdapter"},
                 ToolCase::NoAdapter,
                 "on",
                 1,
                 "",
                 "radiolet-radio: cannot switch the radio on: no Bluetooth adapter\n"},
        // status says which block holds the radio off, as rfkill's SOFT and HARD columns do.
        ToolCase{{"SoftBlockedReadsOff"}, ToolCase::SoftBlocked, "status", 0, "off\nblocked: soft\n", ""},
        ToolCase{{"HardBlockedReadsOff"}, ToolCase::HardBlocked, "status", 0, "off\nblocked: hard\n", ""},
        ToolCase{{"BothBlocksRead"}, ToolCase::BothBlocked, "status", 0, "off\nblocked: soft, hard\n", ""},
        ToolCase{{"UnblockedHasNoBlockLine"}, ToolCase::Unblocked, "status", 0, "on (connectable)\n", ""},
        ToolCase{{"ToggleUnblocksAndSwitchesOnAsOnDoes"}, ToolCase::SoftBlocked, "toggle", 0, "", ""},
        ToolCase{{"ToggleFailsOnAHardBlockAsOnDoes"},
                 ToolCase::HardBlocked,
                 "toggle",
                 1,
                 "",
                 "radiolet-radio: cannot switch the radio on: the radio is blocked by a hardware switch\n"},
        ToolCase{{"SoftBlockedIsUnblockedAndSwitchedOn"}, ToolCase::SoftBlocked, "on", 0, "", ""},
        ToolCase{{"HardBlocked"},
                 ToolCase::HardBlocked,
                 "on",
                 1,
                 "",
                 "radiolet-radio: cannot switch the radio on: the radio is blocked by a hardware switch\n"},
        ToolCase{{"HardBlockedStillSwitchesOff"}, ToolCase::HardBlocked, "off", 0, "", ""},
        ToolCase{{"NotAllowedToUnblock"},
                 ToolCase::SoftBlockedNotWritable,
                 "on",
                 1,
                 "",
                 "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio\n"},
        ToolCase{{"Unblocked"}, ToolCase::Unblocked, "connectable", 0, "", ""}),
    radiolet::test::caseName);

// --verbose names what BlueZ answered, as bluetoothctl does, though the answer came on the backend's thread.
TEST_F(BluezToolTest, VerboseNamesBlueZsOwnError) {
  struct Case {
    const char* answer;
    const char* line;
  };
  // Answers that no retry waits out; the last two share a code, and only the name tells them apart.
  const Case cases[] = {
      {"org.bluez.Error.Failed",
       "radiolet-radio: cannot switch the radio on: the radio refused the change (org.bluez.Error.Failed; platform "
       "error 31)\n"},
      {"org.bluez.Error.NotAuthorized",
       "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio (org.bluez.Error.NotAuthorized; "
       "platform error 1314)\n"},
      {"org.freedesktop.DBus.Error.AccessDenied",
       "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio "
       "(org.freedesktop.DBus.Error.AccessDenied; platform error 1314)\n"},
  };
  bluez.start();
  bluez.addAdapter("hci0");
  for (const Case& c : cases) {
    bluez.failSetsWith("hci0", c.answer);
    ChildProcess tool({RADIOLET_RADIO_TOOL, "--verbose", "on"}, {{"RADIOLET_RADIO", "bluez"}});
    EXPECT_EQ(tool.remainingStderr(), c.line) << c.answer;
    EXPECT_EQ(tool.wait(), 1) << c.answer;
  }
}

// On a BlueZ without PowerState (Debian 12's and Ubuntu 24.04's as they run it) and on one with it.
class BluezToolOnTest : public BluezFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BluezToolOnTest, OnLeavesASoftBlockedRadioOnAndDiscoverable) {
  MockBluez::Bluetoothd setup;
  setup.powerState = GetParam();
  bluez.startLikeBluetoothd(setup);
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");
  bluez.rfkillSetBlocks(0, true, false);
  ChildProcess on({RADIOLET_RADIO_TOOL_DRIVEN, "on"}, {{"RADIOLET_RADIO", "bluez"}});
  ASSERT_EQ(on.wait(), 0) << on.remainingStderr();
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  if (GetParam()) {
    EXPECT_EQ(bluez.powerState("hci0"), "on");
  }
}

INSTANTIATE_TEST_SUITE_P(Bluetoothd, BluezToolOnTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithPowerState" : "WithoutPowerState");
                         });

TEST_F(BluezToolTest, OffStaysOffWhenBluetoothdStartsAgain) {
  bluez.startLikeBluetoothd({});
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");
  ChildProcess off({RADIOLET_RADIO_TOOL_DRIVEN, "off"}, {{"RADIOLET_RADIO", "bluez"}});
  ASSERT_EQ(off.wait(), 0) << off.remainingStderr();
  bluez.restartBluetoothd();
  ChildProcess status({RADIOLET_RADIO_TOOL_DRIVEN, "status"}, {{"RADIOLET_RADIO", "bluez"}});
  // The soft block that off made is what keeps it off, and status says so.
  EXPECT_EQ(status.remainingStdout(), "off\nblocked: soft\n");
  EXPECT_EQ(status.wait(), 0);
}

// BlueZ answers Blocked for any rfkill block; where rfkill cannot be read, nobody knows it is a switch.
TEST_F(BluezToolTest, BlockedWhereRfkillIsNotReadIsNoHardwareSwitch) {
  MockBluez::Bluetoothd setup;
  setup.rfkill = false;
  bluez.startLikeBluetoothd(setup);
  bluez.addAdapter("hci0");
  bluez.failSetsWith("hci0", "org.bluez.Error.Blocked");
  ChildProcess on({RADIOLET_RADIO_TOOL, "on"}, {{"RADIOLET_RADIO", "bluez"}});
  EXPECT_EQ(on.remainingStderr(), "radiolet-radio: cannot switch the radio on: the radio is blocked (rfkill)\n");
  EXPECT_EQ(on.wait(), 1);
}

// A user who may read /dev/rfkill but not write it (another user's seat): the soft block is known from
// reading, so the line says the user may not lift it, not that a switch holds it. The device here is a
// FIFO of mode 0444 carrying one record; root is made to obey its mode by dropping DAC override.
TEST_F(BluezToolTest, ReadableButNotWritableRfkillIsNotAllowedToUnblock) {
  bluez.startLikeBluetoothd({});
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");
  bluez.rfkillSetBlocks(0, true, false);
  const std::string fifo = bus.dir() + "/rfkill-read-only";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0);
  // Held open for both ends, so the reader sees the record and then an open, quiet device.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  const unsigned char softBlocked[8] = {0, 0, 0, 0, 2, 0, 1, 0};
  ASSERT_EQ(write(writer, softBlocked, sizeof(softBlocked)), 8);
  std::vector<std::string> argv{RADIOLET_RADIO_TOOL_DRIVEN, "on"};
  if (geteuid() == 0) {
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--bounding-set", "-dac_override,-dac_read_search", "--"});
  }
  ChildProcess on(argv, {{"RADIOLET_RADIO", "bluez"}, {"RADIOLET_RFKILL_DEVICE", fifo}});
  EXPECT_EQ(on.remainingStderr(), "radiolet-radio: cannot switch the radio on: not allowed to unblock the radio\n");
  EXPECT_EQ(on.wait(), 1);
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), 0u) << "BlueZ was asked";
  close(writer);
}

// radiolet-radio's budget runs out while the controller is still powering up (bluetoothd took the Set
// and answers, the power-on is not done): that is "still switching", not a failure to answer. (A
// bluetoothd that answers nothing: BluezSilenceTest, ERROR_TIMEOUT.)
TEST_F(BluezToolTest, ASwitchNotDoneWithinTheBudgetIsStillSwitching) {
  MockBluez::Bluetoothd slow;
  // Longer than the tool's ten seconds.
  slow.delayMs = 14000;
  slow.autoEnable = false;
  bluez.startLikeBluetoothd(slow);
  bluez.addAdapter("hci0");
  ChildProcess on({RADIOLET_RADIO_TOOL, "on"}, {{"RADIOLET_RADIO", "bluez"}});
  const Deadline pastTheBudget(plat::bluetooth::bluez::BluezBackend::kSetModeBudget + radiolet::test::kDeadline);
  EXPECT_EQ(on.remainingStderr(pastTheBudget), "radiolet-radio: the radio is still switching on\n");
  EXPECT_EQ(on.wait(), 1);
}

// A Unix socket at RADIOLET_RFKILL_DEVICE is how tests stand in for the kernel's device, and only a test
// build connects to one: the program reads it as it reads any path that is no rfkill device, and the
// radio as it is without rfkill.
struct SocketCase : radiolet::test::NamedCase {
  const char* program;
  bool connects;
};
class RfkillSocketTest : public BluezFixture, public ::testing::WithParamInterface<SocketCase> {};

TEST_P(RfkillSocketTest, OnlyTheTestBuildConnectsToIt) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  const std::string path = bus.dir() + "/rfkill-socket";
  const int listener = radiolet::test::listenAt(path, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 4);
  ASSERT_GE(listener, 0);

  ChildProcess status({GetParam().program, "status"}, {{"RADIOLET_RADIO", "bluez"}, {"RADIOLET_RFKILL_DEVICE", path}});
  EXPECT_EQ(status.remainingStdout(), "on (connectable)\n");
  EXPECT_EQ(status.remainingStderr(), "");
  EXPECT_EQ(status.wait(), 0);
  // A connect to a listening Unix socket is in its backlog once connect() has returned, so by the exit.
  const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  const int error = errno;
  EXPECT_EQ(connection >= 0, GetParam().connects) << (connection < 0 ? std::strerror(error) : "connected to");
  if (connection >= 0) {
    close(connection);
  }
  close(listener);
}

INSTANTIATE_TEST_SUITE_P(Builds, RfkillSocketTest,
                         ::testing::Values(SocketCase{{"Program"}, RADIOLET_RADIO_TOOL, false},
                                           SocketCase{{"TestBuild"}, RADIOLET_RADIO_TOOL_DRIVEN, true}),
                         radiolet::test::caseName);

}  // namespace
}  // namespace radiolet::testbus
