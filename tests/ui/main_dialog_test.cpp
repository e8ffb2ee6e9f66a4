// The main dialog as the user meets it: the texts for the radio's state, the button asking for the
// opposite of the mode at that moment, and the texts following every report of the stack, whoever
// switched the radio.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MainDlg.h"
#include "NamedCase.h"
#include "ProgramTest.h"
#include "platform/bluetooth.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {
namespace {

namespace hl = plat::window::headless;

// Registering the same string gives the same number everywhere in the session, so the posts below
// carry the number that any other caller registering this name gets. It is known only at run time.
UINT radioStateMessage() { return RegisterWindowMessageW(u"UWM_RADIO_STATE_CHANGED"); }

struct StartCase : radiolet::test::NamedCase {
  DWORD mode;
  bool on;
};

class TextsAtStartTest : public ProgramTest, public ::testing::WithParamInterface<StartCase> {};

// Mode and texts are fixed before the program runs, so a failure points at how the dialog opens
// and not at a later report.
TEST_P(TextsAtStartTest, ShowTheRadiosStateExactlyAndTheIcons) {
  const StartCase& c = GetParam();
  setRadio(c.mode);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // Set before the dialog is first shown, and without the template's trailing blanks.
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(c.on));
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(c.on));
  std::optional<hl::WindowState> state = hl::state(dialog);
  // Fatal on purpose: the lines below dereference the optional, which is undefined when it is
  // empty.
  ASSERT_TRUE(state);
  EXPECT_EQ(state->text, u"Radiolet");
  EXPECT_EQ(std::make_pair(state->icons.bigWidth, state->icons.bigHeight),
            std::make_pair(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)));
  EXPECT_EQ(std::make_pair(state->icons.smallWidth, state->icons.smallHeight),
            std::make_pair(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)));
  // The toggle button has the focus, so Space presses it.
  EXPECT_EQ(state->focus, hl::control(dialog, IDC_TOGGLE_BUTTON));
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

INSTANTIATE_TEST_SUITE_P(Modes, TextsAtStartTest,
                         ::testing::Values(StartCase{"Off", BTH_POWER_OFF, false},
                                           StartCase{"Connectable", BTH_CONNECTABLE, true},
                                           StartCase{"Discoverable", BTH_DISCOVERABLE, true}),
                         radiolet::test::caseName);

enum class Press { Click, Enter, Space };

struct PressCase : radiolet::test::NamedCase {
  DWORD mode;
  Press press;
  // The mode the press must request: 0 from either mode that is on, 2 from off.
  DWORD asked;
};

class PressTest : public ProgramTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, AsksForTheOppositeAndChangesNoTextUntilTheStackReports) {
  const PressCase& c = GetParam();
  setRadio(c.mode);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  const bool wasOn = c.mode != BTH_POWER_OFF;
  // Both waits come before the count is taken, so that whatever happens while the program starts
  // is over and only the press can add a call.
  ASSERT_TRUE(waitForTexts(dialog, wasOn));
  ASSERT_TRUE(waitForWorker());
  const std::size_t before = gate().setCalls().size();

  // Held before the press, not after it: otherwise the report could arrive first and change the
  // texts that are compared with the old state below.
  gate().hold();
  switch (c.press) {
    case Press::Click:
      ASSERT_TRUE(hl::clickButton(dialog, IDC_TOGGLE_BUTTON, kDeadline));
      break;
    case Press::Enter:
      ASSERT_TRUE(hl::pressKey(dialog, VK_RETURN, kDeadline));
      break;
    case Press::Space:
      ASSERT_TRUE(hl::pressKey(dialog, VK_SPACE, kDeadline));
      break;
  }
  // The press has been handled on the dialog's thread by now; its report is held back.
  std::vector<DWORD> calls = gate().setCalls();
  // Exactly one more call: none means the press was lost, two that it was handled twice. Being
  // fatal, it also keeps back() from running on an empty vector.
  ASSERT_EQ(calls.size(), before + 1);
  EXPECT_EQ(calls.back(), c.asked);
  // The radio has already switched while the two texts below still show the old state, which
  // proves that they follow the report and not the press.
  EXPECT_EQ(radioMode(), c.asked);
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(wasOn));
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(wasOn));

  gate().release();
  // Once the report is let through the texts turn over: a request of 2 leads to the \"on\" texts,
  // a request of 0 to the \"off\" ones.
  EXPECT_TRUE(waitForTexts(dialog, c.asked != BTH_POWER_OFF));
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

// Connectable (1) and discoverable (2) both lead to 0, but off leads to 2, so switching off and on
// again does not bring a connectable radio back to 1.
INSTANTIATE_TEST_SUITE_P(Presses, PressTest,
                         ::testing::Values(PressCase{"ConnectableClickedOff", BTH_CONNECTABLE, Press::Click, 0},
                                           PressCase{"OffClickedOn", BTH_POWER_OFF, Press::Click, 2},
                                           PressCase{"OffEnterOn", BTH_POWER_OFF, Press::Enter, 2},
                                           PressCase{"DiscoverableSpaceOff", BTH_DISCOVERABLE, Press::Space, 0}),
                         radiolet::test::caseName);

TEST_F(ProgramTest, EveryToggleCommandReadsTheModeAfreshWhateverItsNotificationCode) {
  setRadio(BTH_DISCOVERABLE);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // No report reaches the dialog, so its texts go on saying "on": only the radio itself can tell a
  // press what to ask for.
  gate().hold();
  // Calls up to here are skipped when the three requests are compared, so the comparison does not
  // depend on how many were made earlier.
  const std::size_t before = gate().setCalls().size();
  // The notification code travels in the high word of wParam. BN_CLICKED is 0, and 0xFFFF is the
  // largest value the word can hold.
  const WORD codes[] = {BN_CLICKED, 1, 0xFFFF};
  for (WORD code : codes) {
    ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_TOGGLE_BUTTON, code), 0));
  }
  ASSERT_TRUE(gate().waitForSetCalls(before + 3));
  const std::vector<DWORD> calls = gate().setCalls();
  // Discoverable gives 0, the radio is then off and gives 2, then on again and gives 0. A dialog
  // going by its own texts, which still say \"on\", would ask for 0 three times.
  EXPECT_EQ(std::vector<DWORD>(calls.begin() + before, calls.end()), (std::vector<DWORD>{0, 2, 0}));
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(true));
  gate().release();
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

struct ElsewhereCase : radiolet::test::NamedCase {
  DWORD mode;
  const char* command;  // of radiolet-radio
  // The state after the command. The starting mode must be the opposite, because the test first
  // waits for the texts of !on.
  bool on;
  DWORD modeAfter;
};

class SwitchedElsewhereTest : public ProgramTest, public ::testing::WithParamInterface<ElsewhereCase> {};

TEST_P(SwitchedElsewhereTest, AnotherProcessSwitchingTheRadioUpdatesTheTexts) {
  const ElsewhereCase& c = GetParam();
  setRadio(c.mode);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // Seeing the opposite texts first means that the wait after the tool has run cannot be satisfied
  // by texts that were there from the start.
  ASSERT_TRUE(waitForTexts(dialog, !c.on));
  ASSERT_TRUE(waitForWorker());
  const std::size_t before = gate().setCalls().size();

  // The tool gets this test's simulator directory, so both processes work on the same radio.
  // Waiting for its exit code makes a failed command show up here, with its error output, before
  // the texts are checked.
  ChildProcess tool({RADIOLET_RADIO_TOOL, c.command}, {{"RADIOLET_RADIO", "sim"}, {"RADIOLET_SIM_DIR", simDir()}});
  EXPECT_EQ(tool.wait(), 0) << tool.remainingStderr();

  EXPECT_TRUE(waitForTexts(dialog, c.on));
  EXPECT_EQ(radioMode(), c.modeAfter);
  // The tool's own call is made in another process and does not count here, so an unchanged count
  // means the dialog only listened.
  EXPECT_EQ(gate().setCalls().size(), before) << "the dialog switched the radio itself";
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

INSTANTIATE_TEST_SUITE_P(Commands, SwitchedElsewhereTest,
                         ::testing::Values(ElsewhereCase{"Off", BTH_DISCOVERABLE, "off", false, 0},
                                           ElsewhereCase{"On", BTH_POWER_OFF, "on", true, 2},
                                           ElsewhereCase{"Connectable", BTH_POWER_OFF, "connectable", true, 1}),
                         radiolet::test::caseName);

TEST_F(ProgramTest, AnyNonZeroWParamIsOnAndLParamIsIgnored) {
  // Starting from off makes the first report, which says on, a visible change.
  setRadio(BTH_POWER_OFF);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  gate().hold();  // only the test's reports reach the dialog
  // Each pair catches a different misreading: 1 << 32 turns into 0 if wParam is cut to 32 bits, 7
  // fails a comparison with 1, and {0, 5} would read as on if lParam counted.
  struct Report {
    WPARAM wParam;
    LPARAM lParam;
    bool on;
  };
  // Alternating, so each report must be handled before the next can be seen.
  const Report reports[] = {{7, 0, true},   {0, 5, false},         {WPARAM{1} << 32, 0, true},
                            {0, -1, false}, {~WPARAM{0}, 0, true}, {0, 0, false},
                            {1, 1, true}};
  for (const Report& r : reports) {
    ASSERT_TRUE(PostMessageW(dialog, radioStateMessage(), r.wParam, r.lParam));
    EXPECT_TRUE(waitForTexts(dialog, r.on)) << "wParam " << r.wParam << " lParam " << r.lParam;
  }
  gate().release();
  // The close box ends the dialog with the same result as Escape.
  EXPECT_TRUE(hl::clickCloseBox(dialog, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

// CMainDlg's map, called directly on a dialog object that has no window.
class MapProbe : public CMainDlg {};

struct MapCase : radiolet::test::NamedCase {
  // Zero stands in because the registered number cannot be written into the table; the test swaps
  // it in, so message 0 itself cannot be a row.
  UINT message;  // 0: the registered message
  WPARAM wParam;
  DWORD mapId;
  BOOL handled;
};

class MessageMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MessageMapTest, HandlesOnlyItsRowsOfMapZero) {
  const MapCase& c = GetParam();
  MapProbe dialog;
  // Any value other than 0 would do: a handled message must set the result to 0, and an unhandled
  // one must leave 12345 in place.
  LRESULT result = 12345;
  const UINT message = c.message ? c.message : radioStateMessage();
  EXPECT_EQ(dialog.MapMessage(nullptr, message, c.wParam, 0, result, c.mapId), c.handled);
  EXPECT_EQ(result, c.handled ? 0 : 12345) << "the map touched the result of a message it did not handle";
}

// The registered message is handled on map 0 and refused on map 1, so the map id is checked as
// well as the message. The rows for maps 1, 2 and all bits set expect FALSE even for messages a
// dialog commonly handles.
INSTANTIATE_TEST_SUITE_P(
    Rows, MessageMapTest,
    ::testing::Values(MapCase{"IdokOnMapZero", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0, FALSE},
                      MapCase{"FinalMessage", 0x7FFF, 0, 0, FALSE}, MapCase{"Close", WM_CLOSE, 0, 0, FALSE},
                      MapCase{"RegisteredOnMapZero", 0, 1, 0, TRUE},
                      MapCase{"InitOnMapOne", WM_INITDIALOG, 0, 1, FALSE},
                      MapCase{"DestroyOnMapOne", WM_DESTROY, 0, 1, FALSE},
                      MapCase{"RegisteredOnMapOne", 0, 1, 1, FALSE},
                      MapCase{"ToggleOnMapTwo", WM_COMMAND, MAKEWPARAM(IDC_TOGGLE_BUTTON, 0), 2, FALSE},
                      MapCase{"CancelOnMapAllBits", WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0xFFFFFFFFu, FALSE}),
    radiolet::test::caseName);

TEST_F(ProgramTest, IdokDoesNotEndTheDialog) {
  setRadio(BTH_POWER_OFF);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // With the radio's own reports held, the \"on\" texts awaited below can come only from the
  // message posted after IDOK.
  gate().hold();
  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
  // Handled after IDOK, in order: the dialog is still there to show it.
  ASSERT_TRUE(PostMessageW(dialog, radioStateMessage(), 1, 0));
  EXPECT_TRUE(waitForTexts(dialog, true));
  // A wait of zero only looks: an empty result means WinMain has not returned yet.
  EXPECT_FALSE(program->result(std::chrono::milliseconds(0)));
  gate().release();
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

}  // namespace
}  // namespace radiolet::test
