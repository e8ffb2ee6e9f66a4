// WinMain's frame around the dialog: the window active at start owns the dialog, which centres on it;
// and COM and the application module are shut down once each by the time WinMain returns.
#include <gtest/gtest.h>

#include "AppModule.h"
#include "NamedCase.h"
#include "ProgramTest.h"
#include "platform/bluetooth.h"
#include "platform/com.h"
#include "platform/framework/ModalDialog.h"
#include "platform/start.h"
#include "resource.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {
namespace {

namespace hl = plat::window::headless;

constexpr UINT kStartProgram = WM_USER + 40;

// A window of the same thread that is active when WinMain starts: WinMain runs inside its loop, from a
// message it is posted once it is shown, and its result ends this window too.
class ActiveAtStart : public plat::framework::ModalDialog<ActiveAtStart> {
 public:
  static const UINT TemplateId = IDD_MAINDLG;

  BOOL MapMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result, DWORD mapId) override {
    if (mapId != 0) {
      return FALSE;
    }
    if (message == WM_INITDIALOG) {
      // Off the work area's centre, so that centring on it and on the work area tell apart.
      SetWindowPos(Handle(), nullptr, 150, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      result = TRUE;
      return TRUE;
    }
    if (message == kStartProgram) {
      EndDialog(WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT));
      result = 0;
      return TRUE;
    }
    return FALSE;
  }
};

TEST_F(ProgramTest, TheWindowActiveAtStartOwnsTheDialogWhichCentresOnIt) {
  const plat::window::Rect work{100, 50, 1100, 750};
  hl::setScreen({0, 0, 1200, 800}, work);
  setRadio(BTH_DISCOVERABLE);
  ActiveAtStart active;
  watchForWorker();
  ThreadRun run([&] { return active.DoModal(nullptr); });
  HWND activeWindow = waitForDialog();
  ASSERT_NE(activeWindow, nullptr);
  const plat::window::Rect around = hl::state(activeWindow)->rect;
  ASSERT_NE(around.left + around.width() / 2, work.left + work.width() / 2);

  ASSERT_TRUE(PostMessageW(activeWindow, kStartProgram, 0, 0));
  HWND dialog = hl::waitForDialog(kDeadline, activeWindow);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetParent(dialog), activeWindow);
  const plat::window::Rect r = hl::state(dialog)->rect;
  EXPECT_EQ(r.left, around.left + around.width() / 2 - r.width() / 2);
  EXPECT_EQ(r.top, around.top + around.height() / 2 - r.height() / 2);
  EXPECT_TRUE(waitForTexts(dialog, true));
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run.result(), INT_PTR{IDCANCEL});
}

struct ShutdownCase : NamedCase {
  bool comUpBefore;      // the thread already runs COM (multithreaded) when it calls WinMain
  HRESULT comInitAfter;  // what initialising COM again on that thread gives once WinMain has returned
};

class ShutdownTest : public ProgramTest, public ::testing::WithParamInterface<ShutdownCase> {};

TEST_P(ShutdownTest, ComAndTheModuleAreShutDownOnceEach) {
  const ShutdownCase& c = GetParam();
  setRadio(BTH_POWER_OFF);
  HRESULT comAfter = E_FAIL;
  bool moduleUpAfter = true;
  ThreadRun program([&] {
    if (c.comUpBefore) {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    const int result = WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    moduleUpAfter = g_appModule.IsInitialised();
    // S_OK: COM was down again, so WinMain uninitialised what it initialised; S_FALSE: still up.
    comAfter = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
    if (c.comUpBefore) {
      CoUninitialize();
    }
    return result;
  });
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  // While the dialog runs, the module is initialised, by WinMain's thread.
  EXPECT_TRUE(g_appModule.IsInitialised());
  EXPECT_EQ(g_appModule.MainThreadId(), program.threadId());
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program.result(), INT_PTR{IDCANCEL});
  EXPECT_FALSE(moduleUpAfter) << "WinMain returned with the module still initialised";
  EXPECT_EQ(comAfter, c.comInitAfter);
}

INSTANTIATE_TEST_SUITE_P(Threads, ShutdownTest,
                         ::testing::Values(ShutdownCase{"WithoutComBefore", false, S_OK},
                                           ShutdownCase{"WithComAlreadyUp", true, S_FALSE}),
                         caseName);

}  // namespace
}  // namespace radiolet::test
