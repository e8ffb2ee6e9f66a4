// CBluetoothRadio over the real stack: what IsEnabled makes of each answer of BthGetMode, which mode
// Enable and Disable ask for, and the same on the simulated radio shared with another process.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "CBluetoothRadio.h"
#include "ChildProcess.h"
#include "DrivenBackend.h"
#include "EventQueue.h"
#include "NamedCase.h"
#include "SimRadio.h"
#include "bluetooth/testing/Testing.h"
#include "platform/bluetooth.h"

namespace {

using radiolet::test::DrivenBackend;
using radiolet::test::useDrivenBackend;

class BluetoothRadioTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::bluetooth::testing::useBackend(nullptr); }

  static std::vector<DWORD> SetCalls(DrivenBackend::State& state) {
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.setCalls;
  }
};

struct QueryCase : radiolet::test::NamedCase {
  DWORD mode;
  int result;
  bool enabled;
};

class BluetoothRadioQueryTest : public BluetoothRadioTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(BluetoothRadioQueryTest, IsEnabledReadsEveryOnModeAsOnAndEveryFailureAsOff) {
  const QueryCase& c = GetParam();
  auto state = useDrivenBackend(c.mode != 0, c.mode);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->getResult = c.result;  // a failing backend also writes 2 into the word
  }
  CBluetoothRadio radio;
  EXPECT_EQ(radio.IsEnabled(), c.enabled);
  EXPECT_TRUE(SetCalls(*state).empty()) << "a query switched the radio";
}

INSTANTIATE_TEST_SUITE_P(Answers, BluetoothRadioQueryTest,
                         ::testing::Values(QueryCase{"Off", BTH_POWER_OFF, 0, false},
                                           QueryCase{"Connectable", BTH_CONNECTABLE, 0, true},
                                           QueryCase{"Discoverable", BTH_DISCOVERABLE, 0, true},
                                           QueryCase{"FailureWithWordWritten", BTH_POWER_OFF,
                                                     static_cast<int>(ERROR_DEVICE_NOT_CONNECTED), false},
                                           QueryCase{"AnyNonZeroResultFails", BTH_DISCOVERABLE, 1, false}),
                         radiolet::test::caseName);

TEST_F(BluetoothRadioTest, NoRadioAtAllReadsAsOff) {
  plat::bluetooth::testing::useBackend(nullptr);
  EXPECT_FALSE(CBluetoothRadio().IsEnabled());
}

TEST_F(BluetoothRadioTest, EnableAsksForDiscoverableAndDisableForOffOnceEach) {
  auto state = useDrivenBackend(false, BTH_POWER_OFF);
  CBluetoothRadio radio;
  radio.Enable();
  EXPECT_EQ(SetCalls(*state), std::vector<DWORD>{BTH_DISCOVERABLE});
  radio.Disable();
  EXPECT_EQ(SetCalls(*state), (std::vector<DWORD>{BTH_DISCOVERABLE, BTH_POWER_OFF}));
}

TEST_F(BluetoothRadioTest, FailingSwitchIsDroppedAndTheNextQueryDecidesAfresh) {
  auto state = useDrivenBackend(true, BTH_CONNECTABLE);
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->setResult = static_cast<int>(ERROR_ACCESS_DENIED);
  }
  CBluetoothRadio radio;
  // The radio keeps nothing of a switch it asked for: once one is refused it still reads as on. (That the
  // dialog's next press then asks again is shown through the dialog in tests/ui/fresh_state_test.cpp.)
  ASSERT_TRUE(radio.IsEnabled());
  radio.Disable();
  ASSERT_TRUE(radio.IsEnabled());
  radio.Disable();
  EXPECT_EQ(SetCalls(*state), (std::vector<DWORD>{BTH_POWER_OFF, BTH_POWER_OFF}));
}

TEST_F(BluetoothRadioTest, OnTheSimulatedRadioSwitchesAreRealAndSeenByTheStack) {
  radiolet::test::SimRadio sim;
  radiolet::test::EventQueue queue;
  CBluetoothRadio radio;
  ASSERT_TRUE(radio.IsEnabled()) << "a fresh simulated radio is on";

  radio.Disable();
  EXPECT_FALSE(radio.IsEnabled());
  EXPECT_EQ(queue.next(0), BTE_STACK_DOWN);
  radio.Enable();
  DWORD mode = 0;
  ASSERT_EQ(BthGetMode(&mode), 0);
  EXPECT_EQ(mode, BTH_DISCOVERABLE) << "Enable must make the radio discoverable, not merely connectable";
  EXPECT_EQ(queue.next(0), BTE_STACK_UP);

  // Another process switches the radio to connectable, then off: IsEnabled follows the real mode.
  for (const auto& [command, enabled] : {std::pair<const char*, bool>{"connectable", true}, {"off", false}}) {
    radiolet::test::ChildProcess tool({RADIOLET_RADIO_TOOL, command},
                                      {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", sim.dir()}});
    ASSERT_EQ(tool.wait(), 0) << command;
    EXPECT_EQ(radio.IsEnabled(), enabled) << command;
  }
}

}  // namespace
