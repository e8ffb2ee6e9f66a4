// The program's radio switch, its radio state monitor and radiolet-radio, all on the mock BlueZ.
#include <signal.h>

#include <boost/bind/bind.hpp>
#include <condition_variable>
#include <mutex>

#include "BluezTestFixture.h"
#include "CBluetoothRadio.h"
#include "ChildProcess.h"
#include "Deadline.h"
#include "EventQueue.h"
#include "Latch.h"
#include "NamedCase.h"
#include "RadioStateMonitor.h"
#include "bluetooth/Testing.h"
#include "kernel/Testing.h"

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
  bluez.setFromOutside("hci1", "Powered", "true");
  EXPECT_EQ(watch->readStdoutLine(), "up");
  bluez.stop();
  EXPECT_EQ(watch->readStdoutLine(), "down");
  watch->signal(SIGINT);
  EXPECT_EQ(watch->wait(), 0);

  // With BlueZ gone, radiolet-radio falls back to nothing silently wrong: it fails, saying so.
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
  enum Setup { NoBluetoothd, NoAdapter, Unblocked, SoftBlocked, HardBlocked, SoftBlockedNotWritable } setup;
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
      bluez.rfkillSetBlocks(0, c.setup == ToolCase::SoftBlocked || c.setup == ToolCase::SoftBlockedNotWritable,
                            c.setup == ToolCase::HardBlocked);
    }
    if (c.setup == ToolCase::SoftBlockedNotWritable) {
      bluez.rfkillRefuseWrites();
    }
  }
  ChildProcess tool({RADIOLET_RADIO_TOOL, c.command}, {{"RADIOLET_RADIO", "bluez"}});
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
        ToolCase{{"SoftBlockedReadsOff"}, ToolCase::SoftBlocked, "status", 0, "off\n", ""},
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

TEST_F(BluezToolTest, OnLeavesASoftBlockedRadioOnAndDiscoverable) {
  bluez.startLikeBluetoothd({});
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");
  bluez.rfkillSetBlocks(0, true, false);
  ChildProcess on({RADIOLET_RADIO_TOOL, "on"}, {{"RADIOLET_RADIO", "bluez"}});
  ASSERT_EQ(on.wait(), 0) << on.remainingStderr();
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(bluez.powerState("hci0"), "on");
}

}  // namespace
}  // namespace radiolet::testbus
