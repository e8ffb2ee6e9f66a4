// The bluez backend where rfkill blocks the radio, against a mock that answers as bluetoothd 5.66 does
// (bluez5_rfkill.py) and serves a fake rfkill device: Enable lifts a soft block and waits for
// bluetoothd's own power-on, a hard block or a block this user may not lift fails without touching
// BlueZ, Disable is a soft block where rfkill may be written, Busy is waited out, and PowerState's
// transitions count as the state they leave.
#include <future>

#include "BluezTestFixture.h"
#include "NamedCase.h"
#include "kernel/WindowOwners.h"
#include "platform/kernel.h"

namespace radiolet::testbus {
namespace {

constexpr unsigned kBluetooth = 2;
constexpr unsigned kWlan = 1;

struct UnblockCase : radiolet::test::NamedCase {
  bool autoEnable;
  bool powerState;
};

class BluezRfkillFixture : public BluezFixture {
 protected:
  // One adapter, its rfkill device (index 0) blocked as given, and a blocked wlan device beside it.
  void startBlocked(bool soft, bool hard, MockBluez::Bluetoothd setup = {}) {
    bluez.startLikeBluetoothd(setup);
    bluez.rfkillAdd(0, kBluetooth, "hci0");
    bluez.rfkillAdd(1, kWlan, "phy0");
    bluez.rfkillSetBlocks(1, true, true);
    bluez.addAdapter("hci0");
    bluez.rfkillSetBlocks(0, soft, hard);
    startBackend();
  }
};

class BluezUnblockTest : public BluezRfkillFixture, public ::testing::WithParamInterface<UnblockCase> {};

TEST_P(BluezUnblockTest, EnableLiftsTheSoftBlockThenPowersAndSetsDiscoverable) {
  MockBluez::Bluetoothd setup;
  setup.autoEnable = GetParam().autoEnable;
  setup.powerState = GetParam().powerState;
  startBlocked(true, false, setup);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));

  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(modeIs(BTH_DISCOVERABLE)) << "done means done";
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(bluez.rfkillWritesTaken(), 1u) << "one change-all record";
  // bluetoothd powers the adapter by itself on the unblock; a Powered write sent at once would race it.
  EXPECT_EQ(bluez.busyAnswers("hci0"), 0u) << "the wait for bluetoothd's own power-on";
  if (GetParam().powerState) {
    EXPECT_EQ(bluez.powerState("hci0"), "on");
  }
  EXPECT_EQ(recorder.edges(), (std::vector<bool>{false, true})) << "one switch, one edge";
}

INSTANTIATE_TEST_SUITE_P(Bluetoothd, BluezUnblockTest,
                         ::testing::Values(UnblockCase{{"AutoEnable"}, true, true},
                                           UnblockCase{{"NoAutoEnable"}, false, true},
                                           UnblockCase{{"AutoEnableWithoutPowerState"}, true, false},
                                           UnblockCase{{"NoAutoEnableWithoutPowerState"}, false, false}),
                         radiolet::test::caseName);

struct RefusedCase : radiolet::test::NamedCase {
  bool soft;
  bool hard;
  bool refuseWrites;
  DWORD code;
};

class BluezBlockedTest : public BluezRfkillFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(BluezBlockedTest, EnableFailsAtOnceWithoutTouchingBlueZ) {
  const RefusedCase& c = GetParam();
  startBlocked(c.soft, c.hard);
  if (c.refuseWrites) {
    bluez.rfkillRefuseWrites();
  }
  const std::size_t setsBefore = bluez.setsTaken("hci0", "Powered");

  for (DWORD mode : {BTH_DISCOVERABLE, BTH_CONNECTABLE}) {
    EXPECT_EQ(backend->setMode(mode), static_cast<int>(c.code)) << "mode " << mode;
  }
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), setsBefore) << "BlueZ was asked";
  EXPECT_EQ(bluez.rfkillWritesTaken(), 0u) << "nothing half done";
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));
  // Switching off is never refused for a block.
  EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_SUCCESS));
  EXPECT_EQ(recorder.edges(), std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(Blocks, BluezBlockedTest,
                         ::testing::Values(RefusedCase{{"Hard"}, false, true, false, ERROR_ACCESS_DENIED},
                                           RefusedCase{{"HardAndSoft"}, true, true, false, ERROR_ACCESS_DENIED},
                                           RefusedCase{
                                               {"SoftNotWritable"}, true, false, true, ERROR_PRIVILEGE_NOT_HELD}),
                         radiolet::test::caseName);

using BluezPowerStateTest = BluezRfkillFixture;

TEST_F(BluezPowerStateTest, DisableIsAnRfkillSoftBlockThatOutlastsABluetoothdRestart) {
  startBlocked(false, false);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_CONNECTABLE); }));
  EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(modeIs(BTH_POWER_OFF)) << "done means done";
  EXPECT_FALSE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), 0u) << "the block alone";
  EXPECT_EQ(bluez.rfkillLines("rfkill write idx 0 type 2 op 3 soft 1"), 1u);

  // With AutoEnable, bluetoothd powers every adapter again as it starts: not one rfkill blocks.
  bluez.restartBluetoothd();
  EXPECT_FALSE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));

  // And Enable lifts the block again.
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(recorder.edges(), (std::vector<bool>{true, false, true}));
}

TEST_F(BluezPowerStateTest, DisableWhereRfkillMayNotBeWrittenIsPoweredFalse) {
  startBlocked(false, false);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_CONNECTABLE); }));
  bluez.rfkillRefuseWrites();
  EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_SUCCESS));
  EXPECT_FALSE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_EQ(bluez.rfkillWritesTaken(), 0u);
}

TEST_F(BluezPowerStateTest, TransitionsCountAsTheStateTheyLeaveAndGiveOneEdge) {
  MockBluez::Bluetoothd slow;
  // Long enough that the test looks at the radio in the middle of each transition.
  slow.delayMs = 2000;
  slow.powerState = true;
  startBlocked(false, false, slow);
  ASSERT_TRUE(recorder.waitForEdges({true}));

  std::size_t reports = recorder.reportCount();
  bluez.queueSet("hci0", "Powered", false);
  // The listener hears the view change to on-disabling...
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.reportCount() > reports; }));
  ASSERT_EQ(bluez.powerState("hci0"), "on-disabling");
  EXPECT_TRUE(modeIs(BTH_CONNECTABLE)) << "still on while it goes off";
  EXPECT_EQ(recorder.edges(), std::vector<bool>{true});
  // ... and the radio goes off once, when the transition ends.
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));

  reports = recorder.reportCount();
  bluez.queueSet("hci0", "Powered", true);
  ASSERT_TRUE(recorder.waitFor([&] { return recorder.reportCount() > reports; }));
  ASSERT_EQ(bluez.powerState("hci0"), "off-enabling");
  EXPECT_TRUE(modeIs(BTH_POWER_OFF)) << "still off while it comes on";
  ASSERT_TRUE(recorder.waitForEdges({true, false, true}));
  EXPECT_TRUE(modeIs(BTH_CONNECTABLE));
}

TEST_F(BluezPowerStateTest, ABlockFromElsewhereTurnsTheRadioOff) {
  startBlocked(false, false);
  ASSERT_TRUE(recorder.waitForEdges({true}));
  bluez.rfkillSetBlocks(0, true, false);
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));
  // And a hard block made after the backend started is known too.
  bluez.rfkillSetBlocks(0, false, true);
  bluez.adapterFlag("hci0", "Powered");
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_ACCESS_DENIED));
}

// A switch asked while another program's power change is pending is answered Busy at first; it waits
// for that change to end and goes on, on a BlueZ with PowerState and one without.
class BluezBusyTest : public BluezRfkillFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BluezBusyTest, BusyIsWaitedOutAndTheSwitchGoesOn) {
  MockBluez::Bluetoothd setup;
  setup.powerState = GetParam();
  setup.delayMs = 700;
  startBlocked(false, false, setup);
  ASSERT_TRUE(recorder.waitForEdges({true}));
  // Someone else (bluetoothctl power off) starts a power change, and the user presses Enable meanwhile.
  bluez.queueSet("hci0", "Powered", false);
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_GE(bluez.busyAnswers("hci0"), 1u) << "the case this test is about did not happen";
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_TRUE(modeIs(BTH_DISCOVERABLE));
}

INSTANTIATE_TEST_SUITE_P(Bluetoothd, BluezBusyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithPowerState" : "WithoutPowerState");
                         });

// A controller that takes longer to power than a user notices (firmware loaded at power-on): the switch
// goes on until it is done, Discoverable included, whether asked from radiolet-radio or from a window.
class BluezSlowControllerTest : public BluezRfkillFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(BluezSlowControllerTest, ASlowPowerOnIsStillFollowedByDiscoverable) {
  MockBluez::Bluetoothd slow;
  slow.delayMs = 3000;
  slow.autoEnable = false;
  startBlocked(false, false, slow);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));
  const bool fromAWindow = GetParam();
  if (fromAWindow) {
    plat::kernel::windowOwnerAdded(GetCurrentThreadId());
    EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_IO_PENDING));
    plat::kernel::windowOwnerRemoved(GetCurrentThreadId());
    EXPECT_TRUE(recorder.waitFor([&] { return modeIs(BTH_DISCOVERABLE); }, std::chrono::seconds(10)));
  } else {
    EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  }
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
}

INSTANTIATE_TEST_SUITE_P(Callers, BluezSlowControllerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FromAWindow" : "FromATool");
                         });

TEST_F(BluezPowerStateTest, AnUnknownPowerStateFallsBackToPowered) {
  MockBluez::Bluetoothd setup;
  setup.powerState = true;
  startBlocked(false, false, setup);
  ASSERT_TRUE(recorder.waitForEdges({true}));
  const std::string adapter = MockBluez::adapterPath("hci0");
  bluez.emitFrom(adapter, "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
                 "[<'org.bluez.Adapter1'>, <{'PowerState': <'off-enabling'>}>, <@as []>]");
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  // A value of a later BlueZ: nothing known of it, so Powered (true) says what the radio is.
  bluez.emitFrom(adapter, "org.freedesktop.DBus.Properties", "PropertiesChanged", "sa{sv}as",
                 "[<'org.bluez.Adapter1'>, <{'PowerState': <'on-resuming'>, 'Powered': <true>}>, <@as []>]");
  ASSERT_TRUE(recorder.waitForEdges({true, false, true}));
  EXPECT_TRUE(modeIs(BTH_CONNECTABLE));
}

// While Enable waits for bluetoothd after lifting the block, someone blocks the radio again (a key,
// another program): the Enable ends at once, with the block as its answer.
TEST_F(BluezPowerStateTest, ABlockMadeAgainDuringEnablesWaitEndsItAtOnce) {
  MockBluez::Bluetoothd slow;
  slow.delayMs = 3000;
  startBlocked(true, false, slow);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));
  auto enable = std::async(std::launch::async, [&] { return backend->setMode(BTH_DISCOVERABLE); });
  // The backend hears of its own unblock through rfkill, and tells its listener.
  const std::size_t reports = recorder.reportCount();
  ASSERT_TRUE(recorder.waitFor([&] { return bluez.rfkillWritesTaken() == 1 && recorder.reportCount() > reports; }));
  bluez.rfkillSetBlocks(0, true, false);
  ASSERT_EQ(enable.wait_for(radiolet::test::kDeadline), std::future_status::ready);
  EXPECT_EQ(enable.get(), static_cast<int>(ERROR_DEVICE_NOT_AVAILABLE));
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));
}

// The right to write rfkill is the user's right at each Enable, not the one it had at start.
TEST_F(BluezPowerStateTest, TheRightToUnblockIsAskedAtEachEnable) {
  startBlocked(true, false);
  bluez.rfkillRefuseWrites();
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_PRIVILEGE_NOT_HELD));
  bluez.rfkillAllowWrites();
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
}

TEST_F(BluezPowerStateTest, ConnectableFromASoftBlockLiftsItToo) {
  startBlocked(true, false);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));
  EXPECT_EQ(backend->setMode(BTH_CONNECTABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_FALSE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(bluez.rfkillLines("rfkill write idx 0 type 2 op 3 soft 0"), 1u);
  EXPECT_EQ(bluez.busyAnswers("hci0"), 0u);
}

// The block lifted is a platform switch's, not the adapter's own hciN device: bluetoothd has nothing of
// its own to do, so after the grace for a sign of it the switch powers the adapter itself.
TEST_F(BluezPowerStateTest, WithNoPowerOnByBluetoothdTheSwitchPowersTheAdapterItself) {
  MockBluez::Bluetoothd setup;
  setup.autoEnable = false;
  bluez.startLikeBluetoothd(setup);
  bluez.rfkillAdd(0, kBluetooth, "tpacpi_bluetooth_sw");
  bluez.rfkillSetBlocks(0, true, false);
  bluez.addAdapter("hci0");
  startBackend();
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), 1u);
  EXPECT_EQ(bluez.rfkillWritesTaken(), 1u);
}

}  // namespace
}  // namespace radiolet::testbus
