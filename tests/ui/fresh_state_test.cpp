// The dialog trusts neither what it shows nor what it did last: a press reads the radio afresh, every
// report is shown even when it says what the texts already say, and a switch that fails leaves the texts
// as they were and the next press deciding again. Each is seen through the dialog itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "NamedCase.h"
#include "ProgramTest.h"
#include "platform/bluetooth.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {
namespace {

namespace hl = plat::window::headless;

UINT radioStateMessage() { return RegisterWindowMessageW(u"UWM_RADIO_STATE_CHANGED"); }

TEST_F(ProgramTest, PressAfterAnUnreportedSwitchElsewhereActsOnTheRealMode) {
  HWND dialog = openDialog(BTH_DISCOVERABLE);
  ASSERT_NE(dialog, nullptr);

  // Another program switches the radio off; its report is held back, so the dialog still says "on".
  gate().hold();
  ChildProcess tool({RADIOLET_RADIO_TOOL, "off"}, {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", simDir()}});
  ASSERT_EQ(tool.wait(), 0) << tool.remainingStderr();
  ASSERT_TRUE(gate().waitForPower(false));
  ASSERT_EQ(radioMode(), BTH_POWER_OFF);
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(true));

  const std::size_t before = gate().setCalls().size();
  ASSERT_TRUE(hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline));
  // The caption said "Disable", but the radio was off: the press switches it on.
  const std::vector<DWORD> calls = gate().setCalls();
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back(), BTH_DISCOVERABLE);
  EXPECT_EQ(radioMode(), BTH_DISCOVERABLE);

  gate().release();
  EXPECT_TRUE(waitForTexts(dialog, true));
  closeDialog(dialog);
}

struct SameReportCase : NamedCase {
  DWORD mode;
};

class SameReportTest : public ProgramTest, public ::testing::WithParamInterface<SameReportCase> {};

TEST_P(SameReportTest, ReportEqualToTheShownStateRewritesTheTexts) {
  const SameReportCase& c = GetParam();
  const bool on = c.mode != BTH_POWER_OFF;
  HWND dialog = openDialog(c.mode);
  ASSERT_NE(dialog, nullptr);
  gate().hold();  // only the test's reports reach the dialog
  HWND stateControl = hl::control(dialog, IDC_STATE_TEXT);
  HWND buttonControl = hl::control(dialog, IDC_TOGGLE_BUTTON);

  // A report of what the texts say: both are written again, to the same words.
  const unsigned stateWrites = hl::state(stateControl)->textWrites;
  const unsigned buttonWrites = hl::state(buttonControl)->textWrites;
  ASSERT_TRUE(PostMessageW(dialog, radioStateMessage(), on ? 1 : 0, 0));
  ASSERT_TRUE(hl::waitForTextWrites(stateControl, stateWrites + 1, kDeadline));
  ASSERT_TRUE(hl::waitForTextWrites(buttonControl, buttonWrites + 1, kDeadline));
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(on));
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(on));

  // The texts changed some other way than by a report, so rewriting them shows.
  static const char16_t kOtherState[] = u"(changed elsewhere)";
  static const char16_t kOtherCaption[] = u"(elsewhere)";
  ASSERT_TRUE(PostMessageW(stateControl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kOtherState)));
  ASSERT_TRUE(PostMessageW(buttonControl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kOtherCaption)));
  ASSERT_TRUE(hl::waitForText(stateControl, kOtherState, kDeadline));
  ASSERT_TRUE(hl::waitForText(buttonControl, kOtherCaption, kDeadline));

  // The same state as the last report again.
  ASSERT_TRUE(PostMessageW(dialog, radioStateMessage(), on ? 1 : 0, 0));
  EXPECT_TRUE(waitForTexts(dialog, on));
  gate().release();
  closeDialog(dialog);
}

INSTANTIATE_TEST_SUITE_P(States, SameReportTest,
                         ::testing::Values(SameReportCase{"On", BTH_DISCOVERABLE},
                                           SameReportCase{"Off", BTH_POWER_OFF}),
                         caseName);

struct FailedSwitchCase : NamedCase {
  DWORD mode;
  DWORD asked;  // what every press asks for while the radio stays in `mode`
};

class FailedSwitchTest : public ProgramTest, public ::testing::WithParamInterface<FailedSwitchCase> {};

TEST_P(FailedSwitchTest, ChangesNoTextAndTheNextPressDecidesAfresh) {
  const FailedSwitchCase& c = GetParam();
  const bool on = c.mode != BTH_POWER_OFF;
  HWND dialog = openDialog(c.mode);
  ASSERT_NE(dialog, nullptr);

  gate().failSwitches(static_cast<int>(ERROR_BUSY));
  const std::size_t before = gate().setCalls().size();
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline));
    // The press has been handled: it asked, the radio refused, and nothing on the screen moved.
    const std::vector<DWORD> calls = gate().setCalls();
    ASSERT_EQ(calls.size(), before + press);
    EXPECT_EQ(calls.back(), c.asked) << "press " << press;
    EXPECT_EQ(radioMode(), c.mode);
    EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(on)) << "press " << press;
    EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(on)) << "press " << press;
  }

  // Once the radio takes switches again, the next press does what the first ones asked for.
  gate().failSwitches(0);
  ASSERT_TRUE(hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline));
  EXPECT_EQ(gate().setCalls().back(), c.asked);
  EXPECT_TRUE(waitForTexts(dialog, !on));
  closeDialog(dialog);
}

INSTANTIATE_TEST_SUITE_P(Modes, FailedSwitchTest,
                         ::testing::Values(FailedSwitchCase{"OnRefusesOff", BTH_DISCOVERABLE, BTH_POWER_OFF},
                                           FailedSwitchCase{"OffRefusesOn", BTH_POWER_OFF, BTH_DISCOVERABLE}),
                         caseName);

}  // namespace
}  // namespace radiolet::test
