// Switching the radio through the bluez backend: what it writes to every adapter, and what it answers
// when BlueZ refuses, is missing or stops answering.
#include <chrono>
#include <thread>

#include "BluezTestFixture.h"
#include "NamedCase.h"

namespace radiolet::testbus {
namespace {

struct SetCase : radiolet::test::NamedCase {
  std::vector<AdapterSetup> before;
  DWORD mode;
  bool powered;       // expected on every adapter afterwards
  bool discoverable;  // expected on every powered adapter afterwards
  std::vector<bool> edges;
};

class BluezSetModeTest : public BluezFixture, public ::testing::WithParamInterface<SetCase> {};

TEST_P(BluezSetModeTest, WritesTheModeToEveryAdapter) {
  const SetCase& c = GetParam();
  bluez.start();
  addAdapters(c.before);
  startBackend();

  ASSERT_EQ(backend->setMode(c.mode), static_cast<int>(ERROR_SUCCESS));
  // Done means done: the mode reads back at once, without waiting for any signal.
  EXPECT_TRUE(modeIs(c.mode));
  for (const AdapterSetup& adapter : c.before) {
    EXPECT_EQ(bluez.adapterFlag(adapter.name, "Powered"), c.powered) << adapter.name;
    if (c.powered) {
      EXPECT_EQ(bluez.adapterFlag(adapter.name, "Discoverable"), c.discoverable) << adapter.name;
    }
  }
  EXPECT_TRUE(recorder.waitForEdges(c.edges));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BluezSetModeTest,
    ::testing::Values(
        SetCase{
            "OnFromOff", {{"hci0", false, false}, {"hci1", false, false}}, BTH_DISCOVERABLE, true, true, {false, true}},
        SetCase{
            "OnFromPartlyOn", {{"hci0", false, false}, {"hci1", true, false}}, BTH_DISCOVERABLE, true, true, {true}},
        SetCase{"ConnectableFromDiscoverable",
                {{"hci0", true, true}, {"hci1", true, false}},
                BTH_CONNECTABLE,
                true,
                false,
                {true}},
        SetCase{"ConnectableFromOff",
                {{"hci0", false, true}, {"hci1", false, false}},
                BTH_CONNECTABLE,
                true,
                false,
                {false, true}},
        SetCase{
            "OffFromOn", {{"hci0", true, true}, {"hci1", true, false}}, BTH_POWER_OFF, false, false, {true, false}}),
    radiolet::test::caseName);

struct RefusalCase : radiolet::test::NamedCase {
  DWORD code;
};

class BluezRefusalTest : public BluezFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BluezRefusalTest, RefusalIsReportedAndTheOtherAdaptersStillSwitch) {
  bluez.start();
  addAdapters({{"hci0", false, false}, {"hci1", false, false}});
  bluez.failSetsWith("hci1", GetParam().name);
  startBackend();

  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(GetParam().code));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Powered"));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_FALSE(bluez.adapterFlag("hci1", "Powered"));
  EXPECT_TRUE(modeIs(2));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BluezRefusalTest,
    // Blocked with no rfkill to read is an rfkill block of either kind, not a hardware switch. Busy is
    // no refusal: it is waited out (bluez_rfkill_test.cpp).
    ::testing::Values(RefusalCase{"org.bluez.Error.Blocked", ERROR_DEVICE_NOT_AVAILABLE},
                      RefusalCase{"org.bluez.Error.NotReady", ERROR_NOT_READY},
                      RefusalCase{"org.bluez.Error.Failed", ERROR_GEN_FAILURE},
                      RefusalCase{"org.bluez.Error.NotAuthorized", ERROR_PRIVILEGE_NOT_HELD},
                      RefusalCase{"org.freedesktop.DBus.Error.AccessDenied", ERROR_PRIVILEGE_NOT_HELD},
                      RefusalCase{"org.freedesktop.DBus.Error.UnknownObject", ERROR_DEVICE_NOT_CONNECTED}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        ch = ch == '.' ? '_' : ch;
      }
      return name;
    });

using BluezSilenceTest = BluezFixture;

TEST_F(BluezSilenceTest, SilentServiceTimesOutWhileTheModeStillReads) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  bluez.freeze();
  // The mode comes from the live view: a BlueZ that does not answer cannot hold it up.
  EXPECT_TRUE(modeIs(1));
  const auto before = std::chrono::steady_clock::now();
  // Nothing answered, not even a Ping: "did not answer", not "still switching".
  EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_TIMEOUT));
  // The ten-second budget, well below D-Bus's own 25 s default that a missing deadline falls to.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));

  // The write BlueZ takes in late is still followed when it lands.
  bluez.thaw();
  EXPECT_TRUE(recorder.waitForEdges({true, false}));
}

TEST_F(BluezSilenceTest, SilentServiceAtStartIsNoRadioUntilItAnswers) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  bluez.freeze();

  // A BlueZ that is there but silent is still BlueZ: the automatic choice takes it, not the simulated radio.
  backend = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
  ASSERT_TRUE(backend);
  backend->start(recorder.listener());
  EXPECT_TRUE(modeFailsWith(ERROR_NOT_READY));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_NOT_READY));

  bluez.thaw();
  ASSERT_TRUE(recorder.waitForEdges({false, true}));
  EXPECT_TRUE(modeIs(1));
}

TEST_F(BluezSilenceTest, NoAdapterIsReported) {
  bluez.start();
  startBackend();
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(backend->setMode(3), static_cast<int>(ERROR_INVALID_PARAMETER));
}

TEST_F(BluezSilenceTest, SwitchesFromSeveralThreadsWhileOthersRead) {
  bluez.start();
  addAdapters({{"hci0", true, false}, {"hci1", false, false}});
  startBackend();

  std::vector<std::thread> switchers;
  for (DWORD first : {BTH_DISCOVERABLE, BTH_POWER_OFF}) {
    switchers.emplace_back([this, first] {
      for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(backend->setMode(i % 2 == 0 ? first : BTH_CONNECTABLE), static_cast<int>(ERROR_SUCCESS));
      }
    });
  }
  std::thread reader([this] {
    for (int i = 0; i < 2000; ++i) {
      DWORD mode = 99;
      EXPECT_EQ(backend->getMode(mode), static_cast<int>(ERROR_SUCCESS));
      EXPECT_LE(mode, BTH_DISCOVERABLE);
    }
  });
  for (std::thread& t : switchers) {
    t.join();
  }
  reader.join();

  ASSERT_EQ(backend->setMode(BTH_CONNECTABLE), static_cast<int>(ERROR_SUCCESS));
  for (const char* name : {"hci0", "hci1"}) {
    EXPECT_TRUE(bluez.adapterFlag(name, "Powered")) << name;
    EXPECT_FALSE(bluez.adapterFlag(name, "Discoverable")) << name;
  }
  EXPECT_TRUE(modeIs(1));
}

}  // namespace
}  // namespace radiolet::testbus
