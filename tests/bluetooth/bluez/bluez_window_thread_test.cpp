// Switching the radio from a thread that owns windows: the call never holds that thread for the switch,
// presses made while one switch is on its way start no second one, and the radio still ends where the
// last press asked. Other threads (radiolet-radio's) still wait for the outcome.
#include "BluezTestFixture.h"
#include "NamedCase.h"
#include "kernel/WindowOwners.h"
#include "platform/kernel.h"

namespace radiolet::testbus {
namespace {

// Makes the test's thread own a window for as long as it lives, by the same mark the window core makes
// for each window it creates.
class OwnsAWindow {
 public:
  OwnsAWindow() { plat::kernel::windowOwnerAdded(GetCurrentThreadId()); }
  ~OwnsAWindow() { plat::kernel::windowOwnerRemoved(GetCurrentThreadId()); }
};

class BluezWindowThreadTest : public BluezFixture {
 protected:
  // Once the mock answers again, a round trip to it guarantees it has taken in everything sent before.
  void thawAndSettle(const std::vector<bool>& edges) {
    bluez.thaw();
    ASSERT_TRUE(recorder.waitForEdges(edges));
    bluez.adapterFlag("hci0", "Powered");
  }
};

TEST_F(BluezWindowThreadTest, PressesOnAHungBlueZReturnWithoutItAndStartOneSwitch) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();
  bluez.freeze();

  {
    OwnsAWindow window;
    // Without the window the first call would wait out its whole budget and answer ERROR_TIMEOUT.
    EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
    EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
    EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
  }
  EXPECT_TRUE(modeIs(BTH_CONNECTABLE)) << "nothing changed while BlueZ does not answer";

  ASSERT_NO_FATAL_FAILURE(thawAndSettle({true, false}));
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), 2u) << "one Set from the test's setup, one from the presses";
  EXPECT_TRUE(modeIs(BTH_POWER_OFF));
}

TEST_F(BluezWindowThreadTest, TheLastPressDecidesWhereTheRadioEnds) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();
  bluez.freeze();

  {
    OwnsAWindow window;
    EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
    // Each press while the first switch waits replaces the one before it.
    EXPECT_EQ(backend->setMode(BTH_CONNECTABLE), static_cast<int>(ERROR_IO_PENDING));
    EXPECT_EQ(backend->setMode(BTH_POWER_OFF), static_cast<int>(ERROR_IO_PENDING));
    EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_IO_PENDING));
  }
  ASSERT_NO_FATAL_FAILURE(thawAndSettle({true, false, true}));
  // The switch in flight, then the last press's: Powered true and Discoverable true.
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_DISCOVERABLE); }));
  EXPECT_TRUE(bluez.adapterFlag("hci0", "Discoverable"));
  EXPECT_EQ(bluez.setsTaken("hci0", "Powered"), 3u);
}

TEST_F(BluezWindowThreadTest, AThreadWithoutWindowsStillWaitsForTheOutcome) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  // The window's thread hands its switch on; radiolet-radio's thread, owning no window, gets the outcome.
  {
    OwnsAWindow window;
    const int result = backend->setMode(BTH_POWER_OFF);
    EXPECT_TRUE(result == static_cast<int>(ERROR_SUCCESS) || result == static_cast<int>(ERROR_IO_PENDING)) << result;
  }
  ASSERT_TRUE(recorder.waitForEdges({true, false}));
  EXPECT_EQ(backend->setMode(BTH_DISCOVERABLE), static_cast<int>(ERROR_SUCCESS));
  EXPECT_TRUE(modeIs(BTH_DISCOVERABLE)) << "done means done for a caller that waits";
}

TEST_F(BluezWindowThreadTest, APressRightAfterASwitchEndedIsASwitchOfItsOwn) {
  bluez.start();
  addAdapters({{"hci0", true, false}});
  startBackend();

  // The loop thread clears a finished switch only after its caller has been woken; a press in between
  // used to be taken for one more wish for the switch already over, and answered ERROR_IO_PENDING at
  // once (a few rounds in a thousand). A press that did wait out the window thread's wait on a slow BlueZ
  // may say pending: its switch is then waited for before the next press.
  using plat::bluetooth::bluez::BluezBackend;
  OwnsAWindow window;
  for (int round = 0; round < 1000; ++round) {
    const DWORD mode = round % 2 == 0 ? BTH_POWER_OFF : BTH_DISCOVERABLE;
    const auto start = std::chrono::steady_clock::now();
    const int result = backend->setMode(mode);
    if (result == static_cast<int>(ERROR_IO_PENDING)) {
      ASSERT_GE(std::chrono::steady_clock::now() - start, BluezBackend::kWindowThreadWait)
          << "round " << round << ": pending without a switch on its way";
      ASSERT_TRUE(recorder.waitFor([&] { return modeIs(mode); })) << "round " << round;
    } else {
      ASSERT_EQ(result, static_cast<int>(ERROR_SUCCESS)) << "round " << round;
    }
  }
  EXPECT_TRUE(modeIs(BTH_DISCOVERABLE));
}

// The user presses and closes the window at once: the stack's backend goes while the switch is on its
// way (a slow controller here), and the radio still ends where the last press asked, from off, from a
// soft block, and with a later press waiting behind the first.
struct CloseCase : radiolet::test::NamedCase {
  bool softBlocked;
  std::vector<DWORD> presses;
  bool powered;
  bool discoverable;
};

class BluezCloseAfterPressTest : public BluezFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(BluezCloseAfterPressTest, TheSwitchInFlightIsCarriedOutBeforeTheBackendGoes) {
  const CloseCase& c = GetParam();
  MockBluez::Bluetoothd slow;
  slow.delayMs = 500;
  slow.autoEnable = false;
  bluez.startLikeBluetoothd(slow);
  bluez.rfkillAdd(0, 2, "hci0");
  bluez.addAdapter("hci0");
  bluez.rfkillSetBlocks(0, c.softBlocked, false);
  startBackend();
  ASSERT_TRUE(recorder.waitFor([&] { return modeIs(BTH_POWER_OFF); }));
  {
    OwnsAWindow window;
    for (DWORD mode : c.presses) {
      EXPECT_EQ(backend->setMode(mode), static_cast<int>(ERROR_IO_PENDING)) << "mode " << mode;
    }
  }
  backend.reset();
  EXPECT_EQ(bluez.adapterFlag("hci0", "Powered"), c.powered);
  EXPECT_EQ(bluez.adapterFlag("hci0", "Discoverable"), c.discoverable);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, BluezCloseAfterPressTest,
    ::testing::Values(CloseCase{{"EnableFromOff"}, false, {BTH_DISCOVERABLE}, true, true},
                      CloseCase{{"EnableFromASoftBlock"}, true, {BTH_DISCOVERABLE}, true, true},
                      CloseCase{{"EnableThenDisable"}, false, {BTH_DISCOVERABLE, BTH_POWER_OFF}, false, false}),
    radiolet::test::caseName);

}  // namespace
}  // namespace radiolet::testbus
