// The platform's default dialog behaviour, pressed from another thread: Enter, Esc, Space, Tab,
// the close box and clicks; and input to an owner while a nested modal dialog runs.
#include <gtest/gtest.h>

#include "DialogHarness.h"
#include "window/testing/HeadlessTesting.h"

namespace {

using namespace radiolet_test;
namespace headless = plat::window::headless;

// Presses keys and clicks on a live dialog from the test thread, while the dialog runs on its own
// thread with a scripted procedure that records its messages. The first test runs a table of
// action lists, each of which ends the dialog, and checks the result and the last command. The
// second opens a dialog from inside another's command handler and checks that the owner ignores
// input until the inner one is gone. What the procedure stores is compared after the run's result
// has arrived, when the dialog's thread has finished writing.
class DialogKeys : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { useHeadlessWindows(); }
};

constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// Button 10 is the first tab stop, static 11 none, button 12 the default.
Bytes twoButtons(DWORD defaultStyle = kButton | BS_DEFPUSHBUTTON) {
  // Item order is tab order: the focus starts on 10, Tab skips 11 and lands on 12, and another Tab
  // returns to 10.
  return standardTemplate(WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 120, 60, u"Keys",
                          {{DLG_CLASS_BUTTON, kButton | BS_PUSHBUTTON, 5, 5, 40, 14, 10, u"One"},
                           {DLG_CLASS_STATIC, WS_CHILD | WS_VISIBLE, 5, 25, 40, 8, 11, u"label"},
                           {DLG_CLASS_BUTTON, defaultStyle, 60, 5, 40, 14, 12, u"Two"}});
}

// No item has BS_DEFPUSHBUTTON, so Enter has no button to press and falls back to IDOK.
Bytes noDefaultButton() {
  return standardTemplate(WS_CAPTION | DS_SETFONT, 0, 0, 80, 30, u"Plain",
                          {{DLG_CLASS_BUTTON, kButton | BS_PUSHBUTTON, 5, 5, 40, 14, 10, u"One"}});
}

struct Action {
  enum Kind { Key, Click, Close } kind;
  // The virtual key for Key, the control id for Click, unused for Close.
  int value = 0;
};

Action key(int vk) { return {Action::Key, vk}; }
Action click(int id) { return {Action::Click, id}; }
Action closeBox() { return {Action::Close, 0}; }

TEST_F(DialogKeys, EachKeyClickAndCloseBoxEndsWithTheCommandItSends) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<Action> actions;
    // Makes the procedure answer WM_CLOSE itself, which stops the default handling from turning it
    // into IDCANCEL.
    bool procHandlesClose;
    INT_PTR result;
    int commandsSeen;  // WM_COMMANDs that reached the procedure
  };
  // Cases whose first action must do nothing add a second one that ends the dialog. With the
  // default button disabled, Enter must send no command, so Esc gives IDCANCEL and one command in
  // all; had Enter worked, the result would be 12.
  const Case cases[] = {
      {"Enter presses the default button", twoButtons(), {key(VK_RETURN)}, false, 12, 1},
      {"Enter without a default button is IDOK", noDefaultButton(), {key(VK_RETURN)}, false, IDOK, 1},
      {"Enter on a disabled default button does nothing",
       twoButtons(kButton | BS_DEFPUSHBUTTON | WS_DISABLED),
       {key(VK_RETURN), key(VK_ESCAPE)},
       false,
       IDCANCEL,
       1},
      {"Esc is IDCANCEL", twoButtons(), {key(VK_ESCAPE)}, false, IDCANCEL, 1},
      {"Space presses the focused button", twoButtons(), {key(VK_SPACE)}, false, 10, 1},
      {"Tab moves to the next tab stop", twoButtons(), {key(VK_TAB), key(VK_SPACE)}, false, 12, 1},
      {"Tab wraps round", twoButtons(), {key(VK_TAB), key(VK_TAB), key(VK_SPACE)}, false, 10, 1},
      {"the close box is IDCANCEL", twoButtons(), {closeBox()}, false, IDCANCEL, 1},
      {"a procedure that handles WM_CLOSE keeps the dialog",
       twoButtons(),
       {closeBox(), key(VK_ESCAPE)},
       true,
       IDCANCEL,
       1},
      {"a click sends the button's command", twoButtons(), {click(10)}, false, 10, 1},
      {"a click on a static sends nothing", twoButtons(), {click(11), click(12)}, false, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the dialog so that it is destroyed after it: the dialog's destructor waits
    // for the thread that still calls this handler.
    Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
      if (message == WM_CLOSE && c.procHandlesClose) {
        return TRUE;
      }
      return defaultAnswer(dialog, message, wParam, lParam);
    });
    ScriptedDialog run(c.bytes);
    HWND dialog = headless::waitForDialog(kDeadline);
    ASSERT_NE(dialog, nullptr);
    // Looked up now because the dialog is gone once the actions have run. It is null for IDOK and
    // IDCANCEL, which no control here has, and that matches the zero lParam of such commands.
    HWND resultControl = headless::control(dialog, static_cast<int>(c.result));
    for (const Action& a : c.actions) {
      bool ran = a.kind == Action::Key     ? headless::pressKey(dialog, a.value, kDeadline)
                 : a.kind == Action::Click ? headless::clickButton(dialog, a.value, kDeadline)
                                           : headless::clickCloseBox(dialog, kDeadline);
      ASSERT_TRUE(ran);
    }
    // Waiting for the result first means the recorded list is complete when it is counted.
    ASSERT_EQ(run.result(), c.result);
    auto commands = script.seen(WM_COMMAND);
    ASSERT_EQ(commands.size(), static_cast<std::size_t>(c.commandsSeen));
    const Seen& last = commands.back();
    EXPECT_EQ(LOWORD(last.wParam), c.result);
    EXPECT_EQ(HIWORD(last.wParam), BN_CLICKED);
    // The command names the control it came from, when the dialog has one with that id.
    EXPECT_EQ(reinterpret_cast<HWND>(last.lParam), resultControl);
    // WM_CLOSE must come from the close box alone; Esc has to send its command without it.
    bool closed = false;
    for (const Action& a : c.actions) {
      closed = closed || a.kind == Action::Close;
    }
    EXPECT_EQ(script.seen(WM_CLOSE).size(), closed ? 1u : 0u);
  }
}

TEST_F(DialogKeys, TheOwnerTakesNoInputWhileANestedDialogRuns) {
  const Bytes outerBytes = twoButtons();
  const Bytes innerBytes = noDefaultButton();
  HeapTemplate outerTpl(outerBytes.data);
  HeapTemplate innerTpl(innerBytes.data);
  HWND outer = nullptr;
  struct Inside {
    HWND activeInInner = nullptr;
    INT_PTR innerResult = 0;
    HWND activeAfter = nullptr;
    HWND focusAfter = nullptr;
  } inside;
  Script script([&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    // The nested dialog's WM_INITDIALOG comes through the same procedure, but by then outer is set
    // and keeps the first window.
    if (message == WM_INITDIALOG && !outer) {
      outer = dialog;
    }
    if (message == WM_COMMAND && dialog == outer && LOWORD(wParam) == 10) {
      // Runs a second modal loop inside this handler; the call returns when the inner dialog has
      // ended, so the lines after it see the state restored to the owner.
      inside.innerResult = DialogBoxIndirectParamW(nullptr, innerTpl.get(), dialog, Script::proc(), 0);
      inside.activeAfter = GetActiveWindow();
      inside.focusAfter = GetFocus();
      // Answered here rather than by defaultAnswer, which would end the outer dialog with 10.
      return TRUE;
    }
    if (message == WM_COMMAND && dialog != outer) {
      inside.activeInInner = GetActiveWindow();
    }
    return defaultAnswer(dialog, message, wParam, lParam);
  });
  DialogThread run(outerTpl.get(), Script::proc());
  HWND shownOuter = headless::waitForDialog(kDeadline);
  ASSERT_NE(shownOuter, nullptr);
  ASSERT_TRUE(headless::clickButton(shownOuter, 10, kDeadline));
  HWND outerFirst = headless::control(shownOuter, 10);
  HWND inner = headless::waitForDialog(kDeadline, shownOuter);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(GetParent(inner), shownOuter);

  // Pressed on the owner while the nested dialog runs: dropped, as on a disabled window.
  ASSERT_TRUE(headless::clickButton(shownOuter, 12, kDeadline));
  ASSERT_TRUE(headless::pressKey(shownOuter, VK_ESCAPE, kDeadline));
  // Had the click or Esc got through, the default answer would have ended the outer dialog.
  EXPECT_TRUE(IsWindow(shownOuter));

  ASSERT_TRUE(headless::pressKey(inner, VK_ESCAPE, kDeadline));
  // Enter must not reach the owner before the inner dialog is gone, or it would be dropped like
  // the earlier input.
  ASSERT_TRUE(headless::waitUntilGone(inner, kDeadline));
  ASSERT_TRUE(headless::pressKey(shownOuter, VK_RETURN, kDeadline));
  ASSERT_EQ(run.result(), 12);

  EXPECT_EQ(inside.activeInInner, inner);
  EXPECT_EQ(inside.innerResult, IDCANCEL);
  EXPECT_EQ(inside.activeAfter, shownOuter);
  EXPECT_EQ(inside.focusAfter, outerFirst) << "the focus comes back to where it was in the owner";
  // The inner dialog's IDCANCEL carries another window and is not counted; a dropped press that
  // was merely delayed would raise the count above 2.
  int outerCommands = 0;
  for (const Seen& s : script.seen(WM_COMMAND)) {
    if (s.window == shownOuter) {
      ++outerCommands;
    }
  }
  EXPECT_EQ(outerCommands, 2) << "the button that opened the nested dialog, then Enter";
}

}  // namespace
