// The modal dialog base on the real window core (headless backend): attaching the window on its first
// message, dispatch to the map with its results, the final message and hook, dialogs on several threads
// and nested on one, and runs that cannot start.
#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Latch.h"
#include "NamedCase.h"
#include "ProbeDialog.h"

namespace plat::framework::probe {
namespace {

using radiolet::test::Latch;

struct FinalCase : radiolet::test::NamedCase {
  bool mapTakesFinalMessage;
  std::size_t hookCalls;
};

class FinalMessageTest : public DialogTest, public ::testing::WithParamInterface<FinalCase> {};

TEST_P(FinalMessageTest, AttachesOnTheFirstMessageAndLetsGoAfterTheFinalOne) {
  const FinalCase& c = GetParam();
  ProgramProbe dialog;
  dialog.takeFinalMessage = c.mapTakesFinalMessage;
  EXPECT_EQ(dialog.Handle(), nullptr);

  EXPECT_EQ(runAndCancel(dialog, 0x5A5A), IDCANCEL) << c.name;

  ASSERT_FALSE(dialog.seen.empty());
  const HWND window = dialog.seen.front().window;
  ASSERT_NE(window, nullptr);
  for (const Seen& s : dialog.seen) {
    EXPECT_EQ(s.window, window) << "message " << s.message;
    // Attached before the map sees anything, and still attached for the final message.
    EXPECT_EQ(s.attachedAs, window) << "message " << s.message;
  }
  EXPECT_EQ(dialog.seen.front().message, WM_INITDIALOG);
  EXPECT_EQ(dialog.seen.front().lParam, 0x5A5A);
  // WM_DESTROY, then the final message, and nothing after it.
  ASSERT_GE(dialog.seen.size(), 2u);
  EXPECT_EQ(dialog.seen[dialog.seen.size() - 2].message, WM_DESTROY);
  EXPECT_EQ(dialog.seen.back().message, kFinalMessage);

  ASSERT_EQ(dialog.finalHooks.size(), c.hookCalls) << c.name;
  if (c.hookCalls) {
    EXPECT_EQ(dialog.finalHooks.front(), std::make_pair(window, HWND{nullptr}));
  }
  // Either way the object holds no window once the run is over.
  EXPECT_EQ(dialog.Handle(), nullptr) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FinalMessageTest,
                         ::testing::Values(FinalCase{"map leaves it", false, 1}, FinalCase{"map takes it", true, 0}),
                         [](const auto& info) {
                           return info.param.mapTakesFinalMessage ? "MapTakesIt" : "MapLeavesIt";
                         });

TEST_F(DialogTest, HandledResultsAreTheMessageResultAndUnhandledOnesAreNot) {
  ProgramProbe dialog;
  LRESULT echoed = 0, declined = -1, slotAfterEcho = 0, slotAfterDecline = 0;
  dialog.onInit = [&](ProgramProbe& d) {
    echoed = d.SendMessage(kEcho, 21, 0);
    slotAfterEcho = GetWindowLongPtrW(d.Handle(), DWLP_MSGRESULT);
    declined = d.SendMessage(kDecline, 0, 0);
    slotAfterDecline = GetWindowLongPtrW(d.Handle(), DWLP_MSGRESULT);
    d.EndDialog(7);
  };
  ThreadRun run([&] { return dialog.DoModal(nullptr); });
  EXPECT_EQ(run.result(), INT_PTR{7});
  EXPECT_EQ(echoed, 42);
  EXPECT_EQ(slotAfterEcho, 42);
  // The platform's default handling answers; the map's discarded result is not stored.
  EXPECT_EQ(declined, 0);
  EXPECT_EQ(slotAfterDecline, 42);
}

struct InitAnswerCase : radiolet::test::NamedCase {
  LRESULT answer;
  bool buttonFocused;
};

class InitAnswerTest : public DialogTest, public ::testing::WithParamInterface<InitAnswerCase> {};

TEST_P(InitAnswerTest, InitialisationsAnswerComesFromTheProcedureItself) {
  ProgramProbe dialog;
  dialog.initAnswer = GetParam().answer;
  ThreadRun run([&] { return dialog.DoModal(nullptr); });
  HWND shown = hl::waitForDialog(kDeadline);
  ASSERT_NE(shown, nullptr);
  std::optional<hl::WindowState> state = hl::state(shown);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->focus, GetParam().buttonFocused ? hl::control(shown, kButton) : nullptr);
  EXPECT_TRUE(hl::clickCloseBox(shown, kDeadline));
  EXPECT_TRUE(run.result());
}

INSTANTIATE_TEST_SUITE_P(Cases, InitAnswerTest,
                         ::testing::Values(InitAnswerCase{"FocusWanted", TRUE, true},
                                           InitAnswerCase{"NoFocus", FALSE, false}),
                         radiolet::test::caseName);

TEST_F(DialogTest, EachThreadAttachesTheDialogItRecordedEvenWhenAnotherRecordedSince) {
  // The early thread records its dialog and waits until the late thread has recorded its own; the late
  // thread then waits until some dialog is initialised. So when the early window is made, the newest
  // record is the other thread's, and only the early thread can go on.
  Latch lateRecorded, someInitialised;
  ProgramProbe early, late;
  early.onInit = [&](ProgramProbe& d) {
    someInitialised.open();
    d.EndDialog(11);
  };
  late.onInit = [&](ProgramProbe& d) {
    someInitialised.open();
    d.EndDialog(22);
  };
  DWORD earlyThread = 0;
  std::mutex threadMutex;
  testing::onCreationRecorded([&] {
    std::unique_lock<std::mutex> lock(threadMutex);
    const bool isEarly = GetCurrentThreadId() == earlyThread;
    lock.unlock();
    if (isEarly) {
      EXPECT_TRUE(lateRecorded.wait(kDeadline));
    } else {
      lateRecorded.open();
      EXPECT_TRUE(someInitialised.wait(kDeadline));
    }
  });
  Latch earlyKnown;
  ThreadRun earlyRun([&] {
    EXPECT_TRUE(earlyKnown.wait(kDeadline));
    return early.DoModal(nullptr);
  });
  {
    std::lock_guard<std::mutex> lock(threadMutex);
    earlyThread = earlyRun.threadId();
  }
  earlyKnown.open();
  ThreadRun lateRun([&] { return late.DoModal(nullptr); });

  EXPECT_EQ(earlyRun.result(), INT_PTR{11});
  EXPECT_EQ(lateRun.result(), INT_PTR{22});
  ASSERT_FALSE(early.seen.empty());
  ASSERT_FALSE(late.seen.empty());
  EXPECT_NE(early.seen.front().window, late.seen.front().window);
  for (const Seen& s : early.seen) {
    EXPECT_EQ(s.window, early.seen.front().window);
  }
  for (const Seen& s : late.seen) {
    EXPECT_EQ(s.window, late.seen.front().window);
  }
}

TEST_F(DialogTest, ANestedDialogOnTheSameThreadGetsItsOwnWindow) {
  ProgramProbe outer, inner;
  inner.onInit = [](ProgramProbe& d) { d.EndDialog(5); };
  INT_PTR innerResult = 0;
  HWND outerDuringInner = nullptr;
  outer.onInit = [&](ProgramProbe& d) {
    innerResult = inner.DoModal(d.Handle());
    outerDuringInner = d.Handle();
    d.SendMessage(kEcho, 1, 0);  // still reaches the outer map
    d.EndDialog(6);
  };
  ThreadRun run([&] { return outer.DoModal(nullptr); });
  EXPECT_EQ(run.result(), INT_PTR{6});
  EXPECT_EQ(innerResult, 5);
  ASSERT_FALSE(inner.seen.empty());
  ASSERT_FALSE(outer.seen.empty());
  const HWND outerWindow = outer.seen.front().window;
  EXPECT_EQ(outerDuringInner, outerWindow);
  for (const Seen& s : inner.seen) {
    EXPECT_NE(s.window, outerWindow) << "message " << s.message;
  }
  bool outerSawEcho = false;
  for (const Seen& s : outer.seen) {
    EXPECT_EQ(s.window, outerWindow);
    outerSawEcho = outerSawEcho || s.message == kEcho;
  }
  EXPECT_TRUE(outerSawEcho);
  EXPECT_EQ(inner.finalHooks.size(), 1u);
  EXPECT_EQ(outer.finalHooks.size(), 1u);
}

TEST_F(DialogTest, AMissingTemplateFailsWithMinusOneAndLeavesNoRecordBehind) {
  {
    Probe<999> missing;
    ThreadRun run([&] { return missing.DoModal(nullptr); });
    EXPECT_EQ(run.result(), INT_PTR{-1});
    EXPECT_EQ(run.lastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_TRUE(missing.seen.empty());
  }
  // A later dialog is attached to its own object, not to a record left by the failed run.
  ProgramProbe next;
  next.onInit = [](ProgramProbe& d) { d.EndDialog(3); };
  ThreadRun run([&] { return next.DoModal(nullptr); });
  EXPECT_EQ(run.result(), INT_PTR{3});
  EXPECT_FALSE(next.seen.empty());
}

TEST_F(DialogTest, RunningAgainWhileRunningIsRefused) {
  ProgramProbe dialog;
  INT_PTR again = 0;
  DWORD error = 0;
  dialog.onInit = [&](ProgramProbe& d) {
    again = d.DoModal(nullptr);
    error = GetLastError();
    d.EndDialog(4);
  };
  ThreadRun run([&] { return dialog.DoModal(nullptr); });
  EXPECT_EQ(run.result(), INT_PTR{4});
  EXPECT_EQ(again, -1);
  EXPECT_EQ(error, ERROR_BUSY);
}

}  // namespace
}  // namespace plat::framework::probe
