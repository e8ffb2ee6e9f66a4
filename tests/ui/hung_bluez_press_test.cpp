// The program's press on a BlueZ that has stopped answering (the mock, SIGSTOPped). The dialog's own
// thread owns windows, so the switch goes on without it: the press returns and the window answers while
// BlueZ is still hung, the texts say what the radio still is, and once BlueZ answers the window follows
// the switch the press asked for. Were the dialog's thread not counted as owning windows, the press would
// hold the window for a whole switch budget of a caller without windows.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MockBluez.h"
#include "NamedCase.h"
#include "PrivateBus.h"
#include "ProgramTest.h"
#include "bluetooth/backends/bluez/BluezBackend.h"
#include "bluetooth/testing/Testing.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {
namespace {

namespace hl = plat::window::headless;
using plat::bluetooth::bluez::BluezBackend;
using radiolet::testbus::MockBluez;
using radiolet::testbus::PrivateBus;

// How long the press and the window's next answer may take: far above the window thread's own short wait
// for a switch, well under the budget a press held by the hung BlueZ would wait out.
constexpr std::chrono::milliseconds kAnswers = BluezBackend::kSetModeBudget / 2;

struct HungCase : NamedCase {
  bool on;  // the radio at the start, so the press is Disable (on) or Enable (off)
};

class HungBluezPressTest : public ProgramTest, public ::testing::WithParamInterface<HungCase> {
 protected:
  // The program's radio is the bluez backend on the test's bus, made as the stack makes it.
  void SetUp() override {
    // Never the machine's rfkill: the mock serves none, so this path stays absent.
    setenv("RADIOLET_RFKILL_DEVICE", bluez.rfkillPath().c_str(), 1);
    bluez.start();
    bluez.addAdapter("hci0");
    if (!GetParam().on) {
      bluez.setFromOutside("hci0", "Powered", "false");
    }
    auto made = plat::bluetooth::bluez::create(plat::backends::Asked::Automatically);
    ASSERT_TRUE(made) << "org.bluez on the test bus was not taken for a radio";
    plat::bluetooth::testing::useBackend(std::move(made));
  }
  void TearDown() override {
    // Whatever failed, BlueZ answers again: the backend's end carries out a window's switch in flight.
    bluez.thaw();
    ProgramTest::TearDown();
  }

  PrivateBus bus;
  MockBluez bluez{bus};
};

TEST_P(HungBluezPressTest, ThePressReturnsAndTheWindowAnswersWhileBlueZIsHung) {
  const bool on = GetParam().on;
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(waitForTexts(dialog, on));
  ASSERT_TRUE(waitForWorker());

  bluez.freeze();
  // Returns once the press's handler has returned on the dialog's thread.
  EXPECT_TRUE(hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kAnswers)) << "the press held the window";
  const auto nothing = [] {};
  EXPECT_TRUE(hl::runOnDialogThread(dialog, nothing, kAnswers)) << "the window did not answer after the press";
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(on)) << "a change claimed while BlueZ does not answer";
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(on));

  bluez.thaw();
  EXPECT_TRUE(waitForTexts(dialog, !on)) << "the press's switch was not carried out once BlueZ answered";
  EXPECT_EQ(bluez.adapterFlag("hci0", "Powered"), !on);
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

INSTANTIATE_TEST_SUITE_P(Presses, HungBluezPressTest,
                         ::testing::Values(HungCase{{"Disable"}, true}, HungCase{{"Enable"}, false}), caseName);

}  // namespace
}  // namespace radiolet::test
