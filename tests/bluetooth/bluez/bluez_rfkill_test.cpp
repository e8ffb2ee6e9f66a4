// The bluez backend where rfkill blocks the radio, against a mock that answers as bluetoothd 5.66 does
// (bluez5_rfkill.py) and serves a fake rfkill device: Enable lifts a soft block and waits for BlueZ to
// see it, a hard block or a block this user may not lift fails without touching BlueZ, Disable never
// blocks, and PowerState's transitions count as the state they leave.
#include "BluezTestFixture.h"
#include "NamedCase.h"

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
  // Switching off asks nothing of rfkill and is never refused for a block.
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

TEST_F(BluezPowerStateTest, DisableWritesPoweredFalseOnlyAndNeverBlocks) {
  startBlocked(false, false);
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_CONNECTABLE); }));
  EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_SUCCESS));
  EXPECT_FALSE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_EQ(bluez.powerState("hci0"), "off") << "off, not off-blocked";
  EXPECT_EQ(bluez.rfkillWritesTaken(), 0u);
}

TEST_F(BluezPowerStateTest, TransitionsCountAsTheStateTheyLeaveAndGiveOneEdge) {
  MockBluez::Bluetoothd slow;
  // Long enough that the test looks at the radio in the middle of each transition.
  slow.delayMs = 2000;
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

}  // namespace
}  // namespace radiolet::testbus
