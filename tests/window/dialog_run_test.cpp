// A modal dialog's whole run on the headless backend: made from a template, initialised,
// shown, driven from another thread, ended, destroyed; and templates that cannot be read.
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "window/testing/HeadlessTesting.h"

namespace {

using namespace radiolet_test;
namespace headless = plat::window::headless;
using plat::window::Kind;
using plat::window::Rect;

// Runs whole modal dialogs on their own thread and compares what the procedure saw with what the
// test thread sees from outside. The scripted handlers store their findings in local structs,
// which the tests read once the result has arrived and the dialog's thread is done with them. The
// tests follow a dialog from building and first showing through text access and ending to
// destruction, then feed in templates and arguments that must fail before a window exists. This
// message number stands for one a framework sends to itself during WM_DESTROY.
constexpr UINT kFinalMessage = 0x7FFF;

class DialogRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useHeadlessWindows(); }
  // Gives each test a fresh screen, so no window or focus of an earlier dialog affects it.
  void SetUp() override { headless::resetScreen(); }
};

bool sameRect(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DialogRun, BuildsTheTemplateInPixelsOfTheFontAndShowsItOnceInitialised) {
  // The starting values are the opposite of what is expected, so the checks fail if WM_INITDIALOG
  // never reaches the handler.
  struct AtInit {
    BOOL visible = TRUE;
    HWND active = reinterpret_cast<HWND>(1);
    HWND button = nullptr;
    std::u16string buttonText;
  } atInit;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      atInit.visible = IsWindowVisible(dialog);
      atInit.active = GetActiveWindow();
      atInit.button = GetDlgItem(dialog, 1002);
      WCHAR text[32] = {};
      GetWindowTextW(atInit.button, text, 32);
      atInit.buttonText = text;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  // The second argument must arrive unchanged as the lParam of WM_INITDIALOG.
  ScriptedDialog run(programLikeTemplate(), 0x5EED);

  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  auto d = headless::state(dialog);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->text, u"Radiolet");
  EXPECT_EQ(d->fontFace, u"MS Sans Serif");
  EXPECT_EQ(d->fontPointSize, 8);
  // 105 x 45 units at 6 x 13 pixels a character: 105 * 6 / 4 = 157.5 -> 158, 45 * 13 / 8 = 73.1 -> 73,
  // with the headless frame (3 pixels of border, 19 of caption) around it.
  EXPECT_TRUE(sameRect(d->client, Rect{0, 0, 158, 73}));
  // From the client area 0,0,158,73: left 0 - 3, top 0 - 3 - 19 = -22, right 158 + 3, bottom 73 +
  // 3.
  EXPECT_TRUE(sameRect(d->rect, Rect{-3, -22, 161, 76}));

  HWND button = headless::control(dialog, 1002);
  HWND label = headless::control(dialog, 1000);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(label, nullptr);
  auto b = headless::state(button);
  auto l = headless::state(label);
  EXPECT_EQ(b->kind, Kind::Button);
  EXPECT_TRUE(b->isDefault);
  EXPECT_EQ(b->text, u"Disable");
  // 28,24 50x14 -> 42, 39 (39.0), 75 x 23 (22.75); 16,7 73x8 -> 24, 11 (11.4), 110 (109.5) x 13.
  EXPECT_TRUE(sameRect(b->rect, Rect{42, 39, 117, 62}));
  EXPECT_EQ(l->kind, Kind::Static);
  EXPECT_EQ(l->text, u"Bluetooth is enabled.  ");
  // Right is 24 + 110 = 134 and bottom 11 + 13 = 24.
  EXPECT_TRUE(sameRect(l->rect, Rect{24, 11, 134, 24}));
  RECT onScreen{};
  ASSERT_TRUE(GetWindowRect(button, &onScreen));
  EXPECT_EQ(onScreen.left, 42);  // the client area starts at the screen's origin
  EXPECT_EQ(onScreen.bottom, 62);

  // Shown only after WM_INITDIALOG, which gave the focus to the first tab stop.
  EXPECT_TRUE(d->visible);
  EXPECT_EQ(d->focus, button);
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));
  // 2 is IDCANCEL, which Esc sends and the default answer passes to EndDialog.
  EXPECT_EQ(run.result(), 2);

  EXPECT_FALSE(atInit.visible);
  // The dialog becomes active when it is shown, so there is no active window yet.
  EXPECT_EQ(atInit.active, nullptr);
  EXPECT_EQ(atInit.button, button);
  EXPECT_EQ(atInit.buttonText, u"Disable");
  auto init = script.seen(WM_INITDIALOG);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].window, dialog);
  EXPECT_EQ(init[0].lParam, 0x5EED);
  // wParam names the control about to get the focus, the same one the state showed as focused.
  EXPECT_EQ(reinterpret_cast<HWND>(init[0].wParam), button);
}

TEST_F(DialogRun, EndDialogThenDestroyWhileTheWindowStillAnswersThenReturn) {
  struct AtDestroy {
    BOOL isWindow = FALSE;
    // Not 0, so the 0 expected later can only come from the message having been sent and answered.
    LRESULT finalAnswer = -1;
    std::u16string text;
  } atDestroy;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      // 77 differs from the command's own id, so the result shows which value EndDialog was given.
      EndDialog(dialog, 77);
      // Ending marks the loop; the window is still all there until the loop has returned.
      SetWindowTextW(GetDlgItem(dialog, 1000), u"closing");
      return TRUE;
    }
    if (message == WM_DESTROY) {
      atDestroy.isWindow = IsWindow(dialog);
      WCHAR text[16] = {};
      GetWindowTextW(GetDlgItem(dialog, 1000), text, 16);
      atDestroy.text = text;
      // As the dialog framework does after WM_DESTROY: its own message to the dialog itself.
      atDestroy.finalAnswer = SendMessageW(dialog, kFinalMessage, 0, 0);
      return TRUE;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  // Fetched while the dialog lives, to check afterwards that the child window died with it.
  HWND label = headless::control(dialog, 1000);
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));

  EXPECT_EQ(run.result(), 77);
  EXPECT_TRUE(atDestroy.isWindow);
  EXPECT_EQ(atDestroy.text, u"closing");
  EXPECT_EQ(atDestroy.finalAnswer, 0);  // unhandled by default handling
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(label));
  // A destroyed window has no state, so the lookup gives an empty result rather than old values.
  EXPECT_FALSE(headless::state(dialog));
  EXPECT_FALSE(headless::state(label));

  // The order the framework relies on: the command, WM_DESTROY, the final message, nothing after.
  std::vector<UINT> tail;
  // Other messages may come between these three; only their relative order is compared.
  for (const Seen& s : script.seen()) {
    if (s.message == WM_COMMAND || s.message == WM_DESTROY || s.message == kFinalMessage) {
      tail.push_back(s.message);
    }
  }
  EXPECT_EQ(tail, (std::vector<UINT>{WM_COMMAND, WM_DESTROY, kFinalMessage}));
  // Looks at the unfiltered list, so any message after the final one would fail here.
  EXPECT_EQ(script.seen().back().message, kFinalMessage);
}

TEST_F(DialogRun, TextsAreCopiedInAndReadBackWithinTheCallersBuffer) {
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      WCHAR text[] = u"Bluetooth is enabled.";
      SetWindowTextW(GetDlgItem(dialog, 1000), text);
      text[0] = u'X';  // the window keeps its own copy
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  HWND label = headless::control(dialog, 1000);
  // Waits for the text set during initialisation, without the X written into the caller's array
  // afterwards.
  ASSERT_TRUE(headless::waitForText(label, u"Bluetooth is enabled.", kDeadline));

  // size counts the terminator and copied does not. The text has 21 characters, so a buffer of 22
  // holds it whole, 21 leaves room for 20, and 1 holds just the terminator.
  struct Case {
    int size;
    int copied;
    std::u16string text;
  };
  const Case cases[] = {{100, 21, u"Bluetooth is enabled."},
                        {22, 21, u"Bluetooth is enabled."},
                        {21, 20, u"Bluetooth is enabled"},
                        {5, 4, u"Blue"},
                        {1, 0, u""}};
  for (const Case& c : cases) {
    // One element more than the call is told about; it must still be # afterwards.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(c.size) + 1, u'#');
    EXPECT_EQ(GetWindowTextW(label, buffer.data(), c.size), c.copied) << c.size;
    EXPECT_EQ(std::u16string(buffer.data()), c.text) << c.size;
    EXPECT_EQ(buffer[static_cast<std::size_t>(c.size)], u'#') << "wrote past a buffer of " << c.size;
  }
  // With a size of 0 there is no room even for the terminator, so nothing may be written.
  WCHAR untouched = u'#';
  EXPECT_EQ(GetWindowTextW(label, &untouched, 0), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(GetWindowTextLengthW(label), 21);
  ASSERT_TRUE(headless::pressKey(dialog, VK_ESCAPE, kDeadline));
  EXPECT_EQ(run.result(), 2);
}

TEST_F(DialogRun, NoFocusIsGivenWhenInitialisationAnswersFalse) {
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // FALSE tells the dialog that the procedure has dealt with the focus, so the first tab stop
      // is not given it; this procedure sets none.
      return FALSE;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(programLikeTemplate());
  HWND dialog = headless::waitForDialog(kDeadline);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(headless::state(dialog)->focus, nullptr);
  ASSERT_TRUE(headless::clickCloseBox(dialog, kDeadline));
  EXPECT_EQ(run.result(), 2);
}

TEST_F(DialogRun, EndingDuringInitialisationNeverShowsTheDialog) {
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_INITDIALOG) {
      // Ends the dialog before its loop has started, so the call must return 5 without any input
      // and without showing the window.
      EndDialog(dialog, 5);
      return TRUE;
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  ScriptedDialog run(programLikeTemplate());
  EXPECT_EQ(run.result(), 5);
  // The window had been made, so it still has to be destroyed, exactly once.
  EXPECT_EQ(script.seen(WM_DESTROY).size(), 1u);
  // A zero timeout just looks; the run is over, so there is nothing to wait for.
  EXPECT_EQ(headless::waitForDialog(std::chrono::milliseconds(0)), nullptr);
}

// Every template that is cut short, inconsistent or not in known bytes fails with -1 and a last
// error, on the address sanitizer's watch: each lives in a heap block of exactly its size.
TEST_F(DialogRun, UnreadableTemplatesFailWithMinusOneAndALastError) {
  // Never expected to be called; it is here to record any message that a failed creation lets
  // through.
  Script script;
  const Bytes whole = programLikeTemplate();
  for (std::size_t n = 0; n < whole.data.size(); ++n) {
    if (n == 0) {
      continue;  // an empty block has no address to register
    }
    HeapTemplate cut(whole.data, n);
    DialogThread run(cut.get(), Script::proc());
    // Waits for each run before the next begins, so the error read below belongs to this length.
    ASSERT_EQ(run.result(), -1) << "cut to " << n << " bytes";
    EXPECT_EQ(run.lastError(), ERROR_INVALID_DATA) << n;
  }

  struct Case {
    const char* what;
    Bytes bytes;
    DWORD error;
  };
  Bytes moreItemsThanThere = programLikeTemplate();
  // The item count follows two 32-bit styles, so its low byte is at offset 8; 3 announces one item
  // more than the two present.
  moreItemsThanThere.data[8] = 3;  // cdit
  // The bytes are well formed and only the control's class is refused, which gives a different
  // error from unreadable data.
  Bytes editControl = standardTemplate(WS_CAPTION | DS_SETFONT, 0, 0, 50, 20, u"x",
                                       {{DLG_CLASS_EDIT, 0x50010000, 1, 1, 20, 10, 7, u""}});
  const Case cases[] = {
      {"announces more items than it holds", moreItemsThanThere, ERROR_INVALID_DATA},
      {"a control of a class the backends cannot show", editControl, ERROR_CANNOT_FIND_WND_CLASS},
  };
  for (const Case& c : cases) {
    ScriptedDialog run(c.bytes);
    EXPECT_EQ(run.result(), -1) << c.what;
    EXPECT_EQ(run.lastError(), c.error) << c.what;
  }

  // Bytes the core was never told of are not read at all.
  std::vector<std::uint8_t> unknown = whole.data;
  // The contents are a complete template, so it must fail for being unregistered and not for what
  // it holds.
  DialogThread stray(reinterpret_cast<LPCDLGTEMPLATEW>(unknown.data()), Script::proc());
  EXPECT_EQ(stray.result(), -1);
  EXPECT_EQ(stray.lastError(), ERROR_INVALID_DATA);
  DialogThread none(nullptr, Script::proc());
  EXPECT_EQ(none.result(), -1);
  EXPECT_EQ(none.lastError(), ERROR_INVALID_PARAMETER);

  // A readable template leaves the owner handle as the one thing that can fail.
  HeapTemplate good(whole.data);
  DialogThread badOwner(good.get(), Script::proc(), 0, reinterpret_cast<HWND>(0x4321));
  EXPECT_EQ(badOwner.result(), -1);
  EXPECT_EQ(badOwner.lastError(), ERROR_INVALID_WINDOW_HANDLE);

  EXPECT_TRUE(script.seen().empty()) << "no procedure call for a dialog that was never made";
}

}  // namespace
