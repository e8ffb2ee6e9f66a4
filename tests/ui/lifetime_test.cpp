// The program's life: how it ends and with what result, where its dialog appears, that closing waits
// for the monitor's worker while reports keep coming, that nothing given at start changes anything,
// and the exit code of the built program when it cannot show its dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include "ChildProcess.h"
#include "MainDlg.h"
#include "NamedCase.h"
#include "ProgramTest.h"
#include "SimRadio.h"
#include "bluetooth/testing/Testing.h"
#include "framework/testing/Testing.h"
#include "kernel/testing/Testing.h"
#include "platform/bluetooth.h"
#include "platform/com.h"
#include "platform/start.h"
#include "window/testing/HeadlessTesting.h"

namespace radiolet::test {
namespace {

namespace bt = plat::bluetooth::testing;
namespace hl = plat::window::headless;
namespace kt = plat::kernel::testing;

enum class Close { Escape, CloseBox, CancelWithOddCode };

struct CloseCase : radiolet::test::NamedCase {
  Close close;
};

class ClosingTest : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, EndsWithTwoAndLeavesNothingOpen) {
  setRadio(BTH_DISCOVERABLE);
  const std::size_t handlesBefore = kt::openHandleCount();
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  switch (GetParam().close) {
    case Close::Escape:
      ASSERT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
      break;
    case Close::CloseBox:
      ASSERT_TRUE(hl::clickCloseBox(dialog, kDeadline));
      break;
    case Close::CancelWithOddCode:
      ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0x1234), 0));
      break;
  }
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
  EXPECT_TRUE(hl::waitUntilGone(dialog, kDeadline));
  // The worker's queue and notification, the stop event and the thread's handle are all closed.
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  EXPECT_EQ(kt::openHandleCount(), handlesBefore);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTest,
                         ::testing::Values(CloseCase{"Escape", Close::Escape}, CloseCase{"CloseBox", Close::CloseBox},
                                           CloseCase{"CancelWithAnyCode", Close::CancelWithOddCode}),
                         radiolet::test::caseName);

struct PlaceCase : radiolet::test::NamedCase {
  plat::window::Rect screen;
  plat::window::Rect workArea;
};

class PlacementTest : public ProgramTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlacementTest, CentresOnTheWorkAreaWithoutAnOwnerAndKeepsInsideIt) {
  const PlaceCase& c = GetParam();
  hl::setScreen(c.screen, c.workArea);
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  const plat::window::Rect r = hl::state(dialog)->rect;
  const plat::window::Rect& work = c.workArea;
  int left = work.left + work.width() / 2 - r.width() / 2;
  int top = work.top + work.height() / 2 - r.height() / 2;
  // Kept inside; where it does not fit, its left and top edges are the ones inside.
  left = std::max(work.left, std::min(left, work.right - r.width()));
  top = std::max(work.top, std::min(top, work.bottom - r.height()));
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_GT(r.width(), 0);
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlacementTest,
    ::testing::Values(PlaceCase{"WorkAreaOffTheOrigin", {0, 0, 1280, 800}, {300, 120, 1000, 760}},
                      PlaceCase{"ScreenLeftOfTheOrigin", {-1600, 0, 0, 900}, {-1500, 40, -100, 900}},
                      PlaceCase{"WorkAreaSmallerThanTheDialog", {0, 0, 1024, 768}, {500, 400, 540, 420}}),
    radiolet::test::caseName);

// The dialog as the program runs it, with a look at its map: what the worker still did when WM_DESTROY's
// handling returned, and which reports reached the dialog.
class WatchedDlg : public CMainDlg {
 public:
  BOOL MapMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) override {
    if (mapId == 0 && message == WM_DESTROY) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_closing = true;
      m_changed.notify_all();
    }
    const BOOL handled = CMainDlg::MapMessage(window, message, wParam, lParam, result, mapId);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (mapId == 0 && message == m_report) {
      ++(m_destroyReturned ? m_reportsAfterDestroy : m_reports);
      m_changed.notify_all();
    }
    if (mapId == 0 && message == WM_DESTROY) {
      m_destroyReturned = true;
      m_queuesAtDestroyReturn = bt::registeredQueueCount();
    }
    return handled;
  }
  // Called as the worker's notification request is stopped, on the worker's thread.
  void notificationStopped() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++(m_destroyReturned ? m_stopsAfterDestroy : m_stopsBeforeDestroy);
  }
  bool waitForReports(int n) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kDeadline, [&] { return m_reports >= n; });
  }
  // Waits until more than `seen` reports were handled or the dialog is closing; the reports so far and
  // whether it is closing.
  std::pair<int, bool> waitForMoreOrClosing(int seen) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, kDeadline, [&] { return m_reports > seen || m_closing; })) {
      ADD_FAILURE() << "no report and no close";
    }
    return {m_reports, m_closing};
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  const UINT m_report = RegisterWindowMessageW(u"UWM_RADIO_STATE_CHANGED");
  int m_reports = 0, m_reportsAfterDestroy = 0;
  int m_stopsBeforeDestroy = 0, m_stopsAfterDestroy = 0;
  bool m_closing = false, m_destroyReturned = false;
  std::size_t m_queuesAtDestroyReturn = 99;
};

TEST_F(ProgramTest, ClosingWhileReportsKeepComingReturnsOnlyOnceTheWorkerHasEnded) {
  setRadio(BTH_DISCOVERABLE);
  WatchedDlg dialog;
  bt::observeStops([&](HANDLE, HANDLE) { dialog.notificationStopped(); });
  watchForWorker();
  auto run = std::make_unique<ThreadRun>([&] { return dialog.DoModal(nullptr); });
  HWND window = waitForDialog();
  ASSERT_NE(window, nullptr);
  // Events written before the worker listens would reach no queue.
  ASSERT_TRUE(waitForWorker());

  // Stack events, up and down, each as soon as the dialog has shown the one before; once the dialog is
  // closing, a burst more that lands while OnDestroy waits for the worker. (A stream that never lets the
  // worker's queue run empty would keep it from ever seeing the stop event.)
  std::thread flood([&] {
    BTEVENT event{};
    bool up = true;
    const auto write = [&] {
      event.dwEventId = up ? BTE_STACK_UP : BTE_STACK_DOWN;
      up = !up;
      bt::writeToRegisteredQueues(&event, sizeof event);
    };
    for (int seen = 0;;) {
      write();
      auto [reports, closing] = dialog.waitForMoreOrClosing(seen);
      seen = reports;
      if (closing) {
        break;
      }
    }
    for (int k = 0; k < 200; ++k) {
      write();
    }
  });
  EXPECT_TRUE(dialog.waitForReports(50));
  EXPECT_TRUE(hl::pressKey(window, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run->result(), INT_PTR{IDCANCEL});
  flood.join();
  run.reset();
  bt::observeStops(nullptr);

  std::lock_guard<std::mutex> lock(dialog.m_mutex);
  EXPECT_TRUE(dialog.m_destroyReturned);
  // By the time WM_DESTROY's handling returned the worker had given up its queue and notification.
  EXPECT_EQ(dialog.m_queuesAtDestroyReturn, 0u);
  EXPECT_EQ(dialog.m_stopsBeforeDestroy, 1);
  EXPECT_EQ(dialog.m_stopsAfterDestroy, 0);
  EXPECT_EQ(dialog.m_reportsAfterDestroy, 0);
}

TEST_F(ProgramTest, ClosingWhenTheWorkerNeverStartedReturnsAtOnce) {
  setRadio(BTH_POWER_OFF);
  kt::failNextCreateThread();
  auto program = startProgram();
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(waitForTexts(dialog, false));
  EXPECT_EQ(bt::registeredQueueCount(), 0u);
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
  kt::failNextCreateThread(0);
}

struct CommandLineCase : radiolet::test::NamedCase {
  const char16_t* commandLine;  // null: none at all
  int showCommand;
};

class CommandLineTest : public ProgramTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, ChangesNothing) {
  const CommandLineCase& c = GetParam();
  setRadio(BTH_CONNECTABLE);
  const std::size_t before = gate().setCalls().size();
  auto program = startProgram(c.commandLine, c.showCommand);
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(hl::state(dialog)->visible);
  EXPECT_EQ(text(dialog, IDC_STATE_TEXT), stateText(true));
  EXPECT_EQ(text(dialog, IDC_TOGGLE_BUTTON), buttonText(true));
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program->result(), INT_PTR{IDCANCEL});
  EXPECT_EQ(radioMode(), BTH_CONNECTABLE);
  EXPECT_EQ(gate().setCalls().size(), before);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest,
                         ::testing::Values(CommandLineCase{"None", nullptr, SW_SHOWDEFAULT},
                                           CommandLineCase{"DisableHidden", u"--disable", SW_HIDE},
                                           CommandLineCase{"Words", u"/off \"two words\" 0", SW_SHOW},
                                           CommandLineCase{"Exit", u"--exit-code 1", 0}),
                         radiolet::test::caseName);

enum class Trouble { ModuleOutOfMemory, ComInTheOtherModel };

struct TroubleCase : radiolet::test::NamedCase {
  Trouble trouble;
};

class TroubledStartTest : public ProgramTest, public ::testing::WithParamInterface<TroubleCase> {};

TEST_P(TroubledStartTest, TheDialogIsShownAllTheSame) {
  setRadio(BTH_DISCOVERABLE);
  const Trouble trouble = GetParam().trouble;
  HRESULT comAfter = E_FAIL;
  ThreadRun program([&] {
    if (trouble == Trouble::ModuleOutOfMemory) {
      plat::framework::testing::failNextModuleInit();
    }
    // This thread already runs COM in the other model, twice over, so WinMain's initialisation fails.
    if (trouble == Trouble::ComInTheOtherModel) {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    }
    const int result = WinMain(GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOWDEFAULT);
    if (trouble == Trouble::ComInTheOtherModel) {
      // WinMain still uninitialised once, whatever its initialisation gave: one of the two is left.
      comAfter = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      CoUninitialize();
    }
    return result;
  });
  HWND dialog = waitForDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(waitForTexts(dialog, true));
  EXPECT_TRUE(hl::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(program.result(), INT_PTR{IDCANCEL});
  if (trouble == Trouble::ComInTheOtherModel) {
    EXPECT_EQ(comAfter, RPC_E_CHANGED_MODE);
  }
}

INSTANTIATE_TEST_SUITE_P(Troubles, TroubledStartTest,
                         ::testing::Values(TroubleCase{"ModuleOutOfMemory", Trouble::ModuleOutOfMemory},
                                           TroubleCase{"ComInTheOtherModel", Trouble::ComInTheOtherModel}),
                         radiolet::test::caseName);

struct NoDisplayCase : radiolet::test::NamedCase {
  std::vector<std::string> env;  // arguments of env(1) before the program
  const char* reason;            // a part of the line on standard error
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, TheProgramExitsWith255AndOneLineSayingWhy) {
  const NoDisplayCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> argv = {"/usr/bin/env",
                                   "-u",
                                   "DISPLAY",
                                   "-u",
                                   "WAYLAND_DISPLAY",
                                   "-u",
                                   "RADIOLET_WINDOW",
                                   "RADIOLET_RADIO=sim",
                                   "RADIOLET_SIM_DIR=" + dir.path()};
  argv.insert(argv.end(), c.env.begin(), c.env.end());
  argv.push_back(RADIOLET_PROGRAM);
  ChildProcess program(argv, {});
  EXPECT_EQ(program.wait(Deadline(2 * kDeadline)), 255);
  const std::string err = program.remainingStderr();
  EXPECT_EQ(err.rfind("radiolet: cannot show the dialog: ", 0), 0u) << err;
  EXPECT_NE(err.find(c.reason), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest,
                         ::testing::Values(NoDisplayCase{"NoneNamed", {}, "DISPLAY"},
                                           NoDisplayCase{"EmptyNames", {"DISPLAY=", "WAYLAND_DISPLAY="}, "DISPLAY"},
                                           NoDisplayCase{"AnXDisplayThatIsNotThere", {"DISPLAY=:1999"}, ":1999"}),
                         radiolet::test::caseName);

}  // namespace
}  // namespace radiolet::test
