// The bluez backend following BlueZ: the state at start and every change made elsewhere, through the
// backend's listener (the stack turns its edges into stack events).
#include <cstdlib>

#include "BluezTestFixture.h"
#include "NamedCase.h"

namespace radiolet::testbus {
namespace {

// Runs the backend against a mock BlueZ and checks two views of the radio: the on/off edges its
// listener was given, and the mode or error it answers when asked. The recorder's edge list is
// cumulative, so every expected list begins with the state reported at start. Later changes arrive
// over the bus in their own time, so a test waits for an edge or a mode before it asserts anything
// that depends on the change.
struct StartCase : radiolet::test::NamedCase {
  std::vector<AdapterSetup> adapters;
  DWORD code;
  // 0 is off, 1 connectable, 2 discoverable. The highest adapter decides: hci0 off (0) beside hci1
  // powered and discoverable (2) gives 2.
  DWORD mode;  // when code is ERROR_SUCCESS
  bool on;
};

class BluezStartTest : public BluezFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BluezStartTest, ReadsEveryAdapterAtStart) {
  const StartCase& c = GetParam();
  bluez.start();
  addAdapters(c.adapters);
  startBackend();

  // Compared without waiting, so a late first report fails, and so does a second one. Off is
  // reported too: with no adapter the list is {false}, not empty.
  ASSERT_EQ(recorder.edges(), std::vector<bool>{c.on}) << "the listener hears the state before start returns";
  // No adapter is an error, while an adapter that is off succeeds with mode 0; the mode in the
  // NoAdapter row is never compared.
  if (c.code == ERROR_SUCCESS) {
    EXPECT_TRUE(modeIs(c.mode));
  } else {
    EXPECT_TRUE(modeFailsWith(c.code));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, BluezStartTest,
    ::testing::Values(
        StartCase{"NoAdapter", {}, ERROR_DEVICE_NOT_CONNECTED, 0, false},
        StartCase{"OnePowered", {{"hci0", true, false}}, ERROR_SUCCESS, 1, true},
        StartCase{"OneOff", {{"hci0", false, false}}, ERROR_SUCCESS, 0, false},
        StartCase{"DiscoverableButUnpowered", {{"hci0", false, true}}, ERROR_SUCCESS, 0, false},
        StartCase{"SecondIsDiscoverable", {{"hci0", false, false}, {"hci1", true, true}}, ERROR_SUCCESS, 2, true},
        StartCase{"FirstPoweredSecondOff", {{"hci0", true, false}, {"hci1", false, false}}, ERROR_SUCCESS, 1, true}),
    radiolet::test::caseName);

using BluezFollowTest = BluezFixture;

TEST_F(BluezFollowTest, ChangeFromOutsideIsOneEdgeAndDiscoverabilityNone) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  bluez.setFromOutside("hci0", "Powered", "false");
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeIs(0));

  bluez.setFromOutside("hci0", "Powered", "true");
  ASSERT_TRUE(recorder.waitForEdges({true, false, true}));
  EXPECT_TRUE(modeIs(1));

  bluez.setFromOutside("hci0", "Discoverable", "true");
  // Going between 1 and 2 gives no edge to wait for, so the mode itself is polled.
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(2); }));
  bluez.setFromOutside("hci0", "Discoverable", "false");
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(1); }));
  EXPECT_EQ(recorder.edges(), (std::vector<bool>{true, false, true})) << "1 <-> 2 is no edge";
}

TEST_F(BluezFollowTest, AdapterAddedAndRemoved) {
  bluez.start();
  startBackend();
  ASSERT_EQ(recorder.edges(), std::vector<bool>{false});

  bluez.addAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({false, true}));
  EXPECT_TRUE(modeIs(1));

  bluez.removeAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({false, true, false}));
  // With no adapter left the mode is an error, not 0.
  EXPECT_TRUE(modeFailsWith(ERROR_DEVICE_NOT_CONNECTED));
}

TEST_F(BluezFollowTest, RadioStaysUpWhileAnyAdapterIsPowered) {
  bluez.start();
  addAdapters({{"hci0", true, false}, {"hci1", true, false}});
  startBackend();

  bluez.setFromOutside("hci0", "Powered", "false");
  // hci1 turning discoverable comes after hci0's change: once it shows, hci0's has been taken in.
  bluez.setFromOutside("hci1", "Discoverable", "true");
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(2); }));
  EXPECT_EQ(recorder.edges(), std::vector<bool>{true}) << "hci1 still powered: no stack-down";

  // hci0 is still there but off, so the mode falls from 2 to 0 instead of failing.
  bluez.removeAdapter("hci1");
  ASSERT_TRUE(recorder.waitForEdges({true, false})) << "the last powered adapter unplugged";
  EXPECT_TRUE(modeIs(0));

  bluez.setFromOutside("hci0", "Powered", "true");
  ASSERT_TRUE(recorder.waitForEdges({true, false, true}));
}

TEST_F(BluezFollowTest, ServiceStoppedAndStartedAgain) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  bluez.stop();
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeFailsWith(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));

  bluez.start();
  // The radio was down and stays down, so no edge marks the restart; only the error changes, from
  // service not active to no device.
  ASSERT_TRUE(recorder.waitFor([&] { return modeFailsWith(ERROR_DEVICE_NOT_CONNECTED); }))
      << "the new service is read, and it has no adapter yet";
  bluez.addAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({true, false, true}));
  EXPECT_TRUE(modeIs(1));
}

TEST_F(BluezFollowTest, BusGoneIsTheRadioGone) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  // Stops the bus itself, not just the service on it; callers get the same error for both.
  bus.stop();
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_TRUE(modeFailsWith(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));
  backend.reset();  // closing on a bus that is gone must not hang
}

TEST_F(BluezFollowTest, NamedBackendWaitsForTheServiceAndFollowsIt) {
  EXPECT_FALSE(plat::bluetooth::bluez::create(plat::backends::Asked::Automatically))
      << "no org.bluez: the automatic choice finds no radio";
  EXPECT_STREQ(plat::bluetooth::bluez::whyNot(), "Bluetooth's service (BlueZ) is not installed")
      << "a bus without BlueZ: what the user is told";

  // Asked for by name, the backend is made even without the service, and reports down until it
  // appears.
  backend = plat::bluetooth::bluez::create(plat::backends::Asked::ByName);
  ASSERT_TRUE(backend);
  backend->start(recorder.listener());
  EXPECT_EQ(recorder.edges(), std::vector<bool>{false});
  EXPECT_TRUE(modeFailsWith(ERROR_SERVICE_NOT_ACTIVE));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SERVICE_NOT_ACTIVE));

  bluez.start();
  bluez.addAdapter("hci0");
  ASSERT_TRUE(recorder.waitForEdges({false, true}));
  // This thread owns no window, so the call waits for the outcome and the mode can be read
  // straight after.
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(modeIs(2));
}

TEST_F(BluezFollowTest, ChangeRightAfterTheAdapterListIsNotMissed) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  // A frozen BlueZ holds the backend's request for its adapters; the power-off queued behind it is
  // announced the moment after the list goes out, which only a subscription made before asking can see.
  bluez.freeze();
  backend = plat::bluetooth::bluez::create(plat::backends::Asked::ByName);
  ASSERT_TRUE(backend);
  backend->start(recorder.listener());
  // Must come after start, so that the power-off lies behind the adapter request.
  bluez.queueSet("hci0", "Powered", false);
  bluez.thaw();

  // False at start with BlueZ silent, true from the list, false from the announcement. A missed
  // announcement would leave the list at {false, true}.
  ASSERT_TRUE(recorder.waitForEdges({false, true, false}));
  EXPECT_TRUE(modeIs(0));
}

TEST(BluezNoBusTest, NoBusIsNoBackend) {
  setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/radiolet-no-bus", 1);
  EXPECT_FALSE(plat::bluetooth::bluez::create(plat::backends::Asked::Automatically));
  // Asking by name excuses a missing service, not a missing bus.
  EXPECT_FALSE(plat::bluetooth::bluez::create(plat::backends::Asked::ByName));
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the reason open.
  EXPECT_EQ(std::string(plat::bluetooth::bluez::whyNot()).rfind("cannot reach the system bus: ", 0), 0u)
      << plat::bluetooth::bluez::whyNot();
}

}  // namespace
}  // namespace radiolet::testbus
