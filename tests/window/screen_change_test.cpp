// What the core does when its backend says the screen changed size (a terminal resized) or that a
// dialog cannot be shown after all (the terminal went): the thread's shown dialogs centred anew on
// the work area, with their client areas and controls, or the run ended as that of a dialog that
// cannot be shown. The test plays the backend's part on the dialog's own thread, through the
// interface every backend is handed.
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "DialogInput.h"
#include "window/testing/HeadlessTesting.h"

namespace {

using namespace radiolet_test;
namespace headless = plat::window::headless;
using plat::window::DialogInput;
using plat::window::Rect;

// The program-like dialog's outer frame on the headless backend: 158 by 73 inside, 3 of border on
// every side and 19 of caption. Its button stands at 42, 39 of the client area.
constexpr int kWidth = 164;
constexpr int kHeight = 98;
constexpr int kClientLeft = 3;
constexpr int kClientTop = 22;

class ScreenChange : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useHeadlessWindows(); }
  void TearDown() override { headless::resetScreen(); }
};

// The backend's screen becomes `screen` with that work area, and the backend says so.
bool changeScreen(HWND dialog, const Rect& screen, const Rect& workArea) {
  headless::setScreen(screen, workArea);
  return headless::runOnDialogThread(
      dialog, [] { DialogInput::instance().screenChanged(); }, kDeadline);
}

TEST_F(ScreenChange, ShownDialogIsCentredOnTheNewWorkArea) {
  struct Case {
    const char* what;
    Rect screen;
    Rect workArea;
    int left, top;
  };
  const Case cases[] = {
      {"the whole screen", {0, 0, 800, 600}, {0, 0, 800, 600}, 318, 251},
      // 100 + 801 / 2 - 164 / 2, 51 + 599 / 2 - 98 / 2
      {"an area off the origin, of odd extents", {0, 0, 1000, 700}, {100, 51, 901, 650}, 418, 301},
      {"an area left of and above the origin", {-1000, -300, 0, 300}, {-1000, -300, -200, 300}, -682, -49},
      {"an area just the dialog's size", {0, 0, 164, 98}, {0, 0, 164, 98}, 0, 0},
      {"an area smaller than the dialog: its corner", {0, 0, 120, 90}, {20, 30, 120, 90}, 20, 30},
  };
  Script script;
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  HWND button = headless::control(dialog, 1002);
  for (const Case& c : cases) {
    ASSERT_TRUE(changeScreen(dialog, c.screen, c.workArea)) << c.what;
    std::optional<headless::WindowState> told = headless::state(dialog);
    ASSERT_TRUE(told) << c.what;
    EXPECT_EQ(told->rect.left, c.left) << c.what << ": what the backend was told";
    EXPECT_EQ(told->rect.top, c.top) << c.what;
    RECT outer{}, client{}, onScreen{};
    ASSERT_TRUE(GetWindowRect(dialog, &outer));
    ASSERT_TRUE(GetClientRect(dialog, &client));
    ASSERT_TRUE(GetWindowRect(button, &onScreen));
    EXPECT_EQ(outer.left, c.left) << c.what;
    EXPECT_EQ(outer.top, c.top) << c.what;
    EXPECT_EQ(outer.right - outer.left, kWidth) << c.what << ": the size is kept";
    EXPECT_EQ(outer.bottom - outer.top, kHeight) << c.what;
    EXPECT_EQ(client.right, 158) << c.what;
    EXPECT_EQ(client.bottom, 73) << c.what;
    EXPECT_EQ(onScreen.left, c.left + kClientLeft + 42) << c.what << ": the controls move with the dialog";
    EXPECT_EQ(onScreen.top, c.top + kClientTop + 39) << c.what;
  }
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run.result(), IDCANCEL);
}

// The owner under a nested dialog takes no input, but follows the screen all the same; a dialog
// its procedure hid stays where it is.
TEST_F(ScreenChange, EveryShownDialogOfTheThreadFollowsAndAHiddenOneStays) {
  struct Case {
    const char* what;
    bool ownerHidden;
  };
  const Case cases[] = {{"owner shown", false}, {"owner hidden", true}};
  for (const Case& c : cases) {
    const Bytes bytes = programLikeTemplate();
    HeapTemplate innerTemplate(bytes.data);
    HWND owner = nullptr;
    Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      if (message == WM_INITDIALOG && !owner) {
        owner = dialog;
        SetWindowPos(dialog, nullptr, 5, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      if (message == WM_COMMAND && dialog == owner && LOWORD(wParam) == 1002) {
        if (c.ownerHidden) {
          ShowWindow(dialog, SW_HIDE);
        }
        DialogBoxIndirectParamW(nullptr, innerTemplate.get(), dialog, Script::proc(), 0);
        return TRUE;
      }
      return defaultAnswer(dialog, message, wParam, lParam);
    });
    ScriptedDialog run(bytes);
    HWND shownOwner = headless::waitForDialog(kDeadline);
    ASSERT_NE(shownOwner, nullptr) << c.what;
    ASSERT_TRUE(headless::clickButton(shownOwner, 1002, kDeadline)) << c.what;
    HWND inner = headless::waitForDialog(kDeadline, shownOwner);
    ASSERT_NE(inner, nullptr) << c.what;

    ASSERT_TRUE(changeScreen(inner, Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600})) << c.what;
    RECT innerRect{}, ownerRect{};
    ASSERT_TRUE(GetWindowRect(inner, &innerRect));
    ASSERT_TRUE(GetWindowRect(shownOwner, &ownerRect));
    EXPECT_EQ(innerRect.left, 318) << c.what;
    EXPECT_EQ(innerRect.top, 251) << c.what;
    EXPECT_EQ(ownerRect.left, c.ownerHidden ? 5 : 318) << c.what;
    EXPECT_EQ(ownerRect.top, c.ownerHidden ? 7 : 251) << c.what;

    ASSERT_TRUE(headless::pressKey(inner, VK_ESCAPE, kDeadline)) << c.what;
    ASSERT_TRUE(headless::waitUntilGone(inner, kDeadline)) << c.what;
    ASSERT_TRUE(headless::runOnDialogThread(
        shownOwner, [&] { EndDialog(shownOwner, IDOK); }, kDeadline))
        << c.what;
    EXPECT_EQ(run.result(), IDOK) << c.what;
  }
}

TEST_F(ScreenChange, DialogThatCannotBeShownEndsAsOneThatCannotBeShown) {
  Script script;
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(headless::runOnDialogThread(
      dialog, [dialog] { DialogInput::instance().cannotShow(dialog); }, kDeadline));
  EXPECT_EQ(run.result(), -1);
  EXPECT_EQ(run.lastError(), static_cast<DWORD>(ERROR_NOT_READY));
  EXPECT_EQ(script.seen(WM_DESTROY).size(), 1u) << "the dialog goes as any dialog does";
  EXPECT_TRUE(script.seen(WM_COMMAND).empty()) << "no command: nobody cancelled it";
}

}  // namespace
