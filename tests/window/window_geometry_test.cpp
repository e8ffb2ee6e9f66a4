// What the dialog framework's centring and icon setting rely on: metrics and the work area from
// the backend, moving a dialog with its controls, window relations and styles, and WM_SETICON
// with the icons of the program's own resources.
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "window/testing/HeadlessTesting.h"

namespace {

using namespace radiolet_test;
namespace headless = plat::window::headless;
using plat::window::Rect;

// The screen belongs to the headless backend, not to a test, so TearDown puts it back; otherwise
// the 800 by 600 screen of one test would still be there for the next.
class WindowGeometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useHeadlessWindows(); }
  void TearDown() override { headless::resetScreen(); }
};

TEST_F(WindowGeometry, MetricsAndWorkAreaComeFromTheBackend) {
  // The work area leaves 24 rows free at the top and 20 at the bottom, so an answer taken from the
  // whole screen would fail the checks on top and bottom.
  headless::setScreen(Rect{0, 0, 800, 600}, Rect{0, 24, 800, 580});
  struct Case {
    int index;
    int value;
  };
  // The screen sizes follow setScreen, while the icon sizes are fixed. The last row holds that a
  // metric the platform does not offer answers 0.
  const Case cases[] = {{SM_CXSCREEN, 800},
                        {SM_CYSCREEN, 600},
                        {SM_CXICON, 32},
                        {SM_CYICON, 32},
                        {SM_CXSMICON, 16},
                        {SM_CYSMICON, 16},
                        {4 /* a caption's height */, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
  }
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(area.top, 24);
  EXPECT_EQ(area.bottom, 580);
  EXPECT_EQ(area.right, 800);
  // A null target and an action that is not offered both fail. The last error is read straight
  // after the second call, before another call could change it.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoW(0x0002, 0, &area, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WindowGeometry, MovingTheDialogCarriesItsClientAreaAndControls) {
  // The move happens in WM_INITDIALOG, as a program that centres itself would do it, and the
  // message then still goes on to defaultAnswer. With SWP_NOSIZE the two zeros are not taken as a
  // size.
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      SetWindowPos(dialog, nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  // The script is in place before the dialog is made, because WM_INITDIALOG comes while the dialog
  // is being set up.
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  HWND button = headless::control(dialog, 1002);

  auto d = headless::state(dialog);
  EXPECT_EQ(d->rect.left, 100);
  EXPECT_EQ(d->rect.top, 200);
  EXPECT_EQ(d->rect.width(), 164);  // 158 + 2 * 3
  EXPECT_EQ(d->rect.height(), 98);  // 73 + 22 + 3
  RECT outer{}, client{}, onScreen{};
  ASSERT_TRUE(GetWindowRect(dialog, &outer));
  ASSERT_TRUE(GetClientRect(dialog, &client));
  ASSERT_TRUE(GetWindowRect(button, &onScreen));
  EXPECT_EQ(outer.left, 100);
  // The bottom edge is the new top plus the unchanged height: 200 + 98 = 298.
  EXPECT_EQ(outer.bottom, 298);
  // GetClientRect answers in the client area's own coordinates, so it starts at 0 wherever the
  // dialog stands; GetWindowRect answers in screen coordinates.
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.right, 158);
  EXPECT_EQ(client.bottom, 73);
  // The client area starts inside the frame: 100 + 3, 200 + 22; the button sits at 42, 39 in it.
  EXPECT_EQ(onScreen.left, 103 + 42);
  EXPECT_EQ(onScreen.top, 222 + 39);

  EXPECT_TRUE(GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE);
  // Showing the dialog sets WS_VISIBLE, so that bit is checked by itself and masked out here; the
  // remaining style bits must match exactly.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)) & ~static_cast<DWORD>(WS_VISIBLE), 0x00CA0040u);
  EXPECT_EQ(GetWindowLongW(button, GWL_ID), 1002);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(button), dialog);
  EXPECT_TRUE(IsWindowVisible(button));
  // Escape ends the dialog with IDCANCEL, so result() has an answer to give.
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run.result(), IDCANCEL);
}

TEST_F(WindowGeometry, SetIconKeepsTheIconAndAnswersThePreviousOne) {
  struct Answers {
    HICON big = nullptr, small = nullptr, otherBig = nullptr;
    // Each answer starts at -1, so a message that was never sent cannot pass for the 0 that means
    // there was no icon before.
    LRESULT firstBig = -1, firstSmall = -1, secondBig = -1, clearedSmall = -1, gotBig = -1;
  } a;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      HINSTANCE self = GetModuleHandleW(nullptr);
      a.big = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(128), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
      a.small = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(128), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
      // The same resource at the same size as big, loaded again to be the icon that replaces it on
      // the click.
      a.otherBig = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(128), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
      a.firstBig = SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(a.big));
      a.firstSmall = SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(a.small));
    }
    // The second half runs on the button's click, so the test can look at the icons' sizes between
    // the first setting and the change.
    if (message == WM_COMMAND && LOWORD(wParam) == 1002) {
      a.secondBig = SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(a.otherBig));
      a.clearedSmall = SendMessageW(dialog, WM_SETICON, ICON_SMALL, 0);
      a.gotBig = SendMessageW(dialog, WM_GETICON, ICON_BIG, 0);
      return TRUE;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  // Read before the click, so these are the sizes set in WM_INITDIALOG.
  auto icons = headless::state(dialog)->icons;
  EXPECT_EQ(icons.bigWidth, 32);
  EXPECT_EQ(icons.bigHeight, 32);
  EXPECT_EQ(icons.smallWidth, 16);
  EXPECT_EQ(icons.smallHeight, 16);

  ASSERT_TRUE(headless::clickButton(dialog, 1002, kDeadline));
  auto after = headless::state(dialog)->icons;
  EXPECT_EQ(after.bigWidth, 32);
  EXPECT_EQ(after.smallWidth, 0) << "a null icon takes the small icon away";
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run.result(), IDCANCEL);

  // The handles are compared only after result() has returned, when the dialog has ended and the
  // handler no longer writes to them.
  ASSERT_NE(a.big, nullptr);
  ASSERT_NE(a.small, nullptr);
  EXPECT_EQ(a.firstBig, 0);
  EXPECT_EQ(a.firstSmall, 0);
  // Each WM_SETICON answers the icon it replaces: 0 at first, then big when otherBig takes its
  // place, and WM_GETICON then finds otherBig. The small icon keeps a slot of its own, so clearing
  // it answers small.
  EXPECT_EQ(a.secondBig, reinterpret_cast<LRESULT>(a.big));
  EXPECT_EQ(a.clearedSmall, reinterpret_cast<LRESULT>(a.small));
  EXPECT_EQ(a.gotBig, reinterpret_cast<LRESULT>(a.otherBig));
}

}  // namespace
