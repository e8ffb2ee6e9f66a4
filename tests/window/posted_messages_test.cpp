// Posted messages on real threads: ordered, waking the dialog's loop, never lost while memory lasts,
// never starving input, and never reaching a dialog once it is destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "DialogHarness.h"
#include "PostedQueue.h"
#include "ThreadWindows.h"
#include "window/testing/HeadlessTesting.h"

namespace {

using namespace radiolet_test;
namespace headless = plat::window::headless;

constexpr UINT kCount = WM_USER + 1;
constexpr UINT kStop = WM_USER + 2;
constexpr UINT kChain = WM_USER + 3;
constexpr UINT kLate = WM_USER + 4;

class PostedMessages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useHeadlessWindows(); }
};

Bytes oneButton() {
  return standardTemplate(WS_CAPTION | DS_SETFONT, 0, 0, 80, 30, u"Posts",
                          {{DLG_CLASS_BUTTON, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 40, 14, 10, u"One"}});
}

TEST_F(PostedMessages, PostsFromOtherThreadsArriveInOrderAndWakeTheLoop) {
  constexpr int kPosters = 3;
  constexpr WPARAM kEach = 2000;
  std::atomic<int> stops{0};
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == kStop && ++stops == kPosters) {
      EndDialog(dialog, 3);
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(oneButton());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);

  // Nothing runs on a timer: the loop sleeps until a post makes its descriptor readable.
  std::vector<std::thread> posters;
  std::atomic<int> failed{0};
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (WPARAM i = 0; i < kEach; ++i) {
        if (!PostMessageW(dialog, kCount, i, p)) {
          ++failed;
        }
      }
      if (!PostMessageW(dialog, kStop, 0, p)) {
        ++failed;
      }
    });
  }
  for (std::thread& t : posters) {
    t.join();
  }
  ASSERT_EQ(run.result(), 3);
  EXPECT_EQ(failed, 0);

  std::vector<WPARAM> next(kPosters, 0);
  for (const Seen& s : script.seen(kCount)) {
    ASSERT_EQ(s.wParam, next[static_cast<std::size_t>(s.lParam)]) << "poster " << s.lParam;
    ++next[static_cast<std::size_t>(s.lParam)];
  }
  EXPECT_EQ(next, std::vector<WPARAM>(kPosters, kEach));
}

TEST_F(PostedMessages, AThreadHeldUpLongFindsEveryMessageInOrder) {
  // Ten times the count a queue with a fixed quota of 10000 would have refused beyond.
  constexpr WPARAM kWaiting = 100000;
  WPARAM refused = 0;
  std::size_t peak = 0;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // The loop has not started: everything posted here waits in the thread's queue.
      for (WPARAM i = 0; i < kWaiting; ++i) {
        if (!PostMessageW(dialog, kCount, i, 0)) {
          ++refused;
        }
      }
      peak = plat::window::thisThreadQueue()->peak();
      return TRUE;
    }
    if (message == kCount && wParam == kWaiting - 1) {
      EndDialog(dialog, 4);
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(oneButton());
  ASSERT_EQ(run.result(), 4) << "the last message posted never arrived";
  EXPECT_EQ(refused, 0u);
  EXPECT_GE(peak, kWaiting) << "they were all waiting at once";
  auto counted = script.seen(kCount);
  ASSERT_EQ(counted.size(), kWaiting);
  for (std::size_t i = 0; i < counted.size(); ++i) {
    ASSERT_EQ(counted[i].wParam, i);
  }
}

TEST_F(PostedMessages, ADialogPostingToItselfForeverStillTakesInput) {
  std::atomic<int> chained{0};
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG || message == kChain) {
      // Each message posts the next: a dispatch that took messages posted during itself would never end.
      ++chained;
      PostMessageW(dialog, kChain, 0, 0);
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(oneButton());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(headless::clickButton(dialog, 10, kDeadline));
  EXPECT_EQ(run.result(), 10);
  EXPECT_GT(chained, 1);
}

TEST_F(PostedMessages, ABacklogIsHandedOutInSlicesThatLetInputIn) {
  // A storm's worth of reports waiting at once: they are handed out a slice at a time, so a click made
  // meanwhile is taken between two slices, long before the last of them.
  constexpr WPARAM kWaiting = 300000;
  WPARAM handled = 0;
  std::optional<WPARAM> handledAtClick;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      for (WPARAM i = 0; i < kWaiting; ++i) {
        PostMessageW(dialog, kCount, i, 0);
      }
      return TRUE;
    }
    if (message == kCount && ++handled == kWaiting) {
      EndDialog(dialog, 4);
    }
    if (message == WM_COMMAND && !handledAtClick) {
      handledAtClick = handled;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(oneButton());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(headless::clickButton(dialog, 10, kDeadline)) << "the dialog went before the click was taken";
  EXPECT_EQ(run.result(), 10) << "the click waited for the whole backlog";
  ASSERT_TRUE(handledAtClick.has_value());
  EXPECT_LT(*handledAtClick, kWaiting / 2);
}

TEST_F(PostedMessages, NothingPostedReachesADestroyedDialog) {
  constexpr int kLatePosts = 3000;
  std::atomic<bool> destroyed{false};
  std::atomic<int> afterDestroy{0};
  std::atomic<int> postedOk{0};
  std::thread poster;
  std::size_t leftInQueue = 1;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (destroyed && message == kLate) {
      ++afterDestroy;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      // Like the monitor's worker: it keeps posting while the dialog ends.
      poster = std::thread([&, dialog] {
        for (int i = 0; i < kLatePosts; ++i) {
          if (PostMessageW(dialog, kLate, static_cast<WPARAM>(i), 0)) {
            ++postedOk;
          }
        }
      });
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    }
    if (message == WM_DESTROY) {
      destroyed = true;
      poster.join();  // every late post is queued before the window goes
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  Bytes bytes = oneButton();
  HeapTemplate tpl(bytes.data);
  HWND gone = nullptr;
  INT_PTR result = 0;
  std::thread dialogThread([&] {
    result = DialogBoxIndirectParamW(nullptr, tpl.get(), nullptr, Script::proc(), 0);
    leftInQueue = plat::window::thisThreadQueue()->size();
  });
  gone = headless::waitForDialog(kDeadline);
  bool pressed = gone && headless::pressKey(gone, VK_ESCAPE, kDeadline);
  bool ended = gone && headless::waitUntilGone(gone, kDeadline);
  dialogThread.join();
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(ended);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(postedOk, kLatePosts) << "the window still existed for every one of them";
  EXPECT_EQ(afterDestroy, 0);
  EXPECT_EQ(leftInQueue, 0u) << "the destroyed dialog's messages were dropped from the queue";

  EXPECT_FALSE(PostMessageW(gone, kLate, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(PostMessageW(nullptr, kLate, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(PostedMessages, SendingIsForTheWindowsOwnThreadOnly) {
  Script script;
  ScriptedDialog run(oneButton());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(dialog, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_WINDOW_OF_OTHER_THREAD);
  EXPECT_FALSE(SetWindowTextW(dialog, u"from elsewhere"));
  EXPECT_EQ(headless::state(dialog)->text, u"Posts");
  // Reading is fine from anywhere.
  EXPECT_EQ(GetWindowTextLengthW(dialog), 5);
  // A key posted to the dialog gets the dialog's own key handling in its loop.
  ASSERT_TRUE(PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0));
  EXPECT_EQ(run.result(), IDCANCEL);
}

}  // namespace
