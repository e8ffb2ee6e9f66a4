#pragma once
// Driving and reading the headless backend's dialogs from a test, from any thread. Commands
// (click, key, close box) are handed to the dialog's own thread and run inside its loop; each
// call returns once the command has run there. Every wait takes a timeout and reports failure
// instead of hanging.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "window/Backend.h"

namespace plat::window::headless {

using Timeout = std::chrono::milliseconds;

struct IconSizes {
  int bigWidth = 0, bigHeight = 0;      // 0 by 0: no big icon
  int smallWidth = 0, smallHeight = 0;  // 0 by 0: no small icon
};

struct WindowState {
  Kind kind = Kind::Dialog;
  HWND dialog = nullptr;  // itself for a dialog
  int id = 0;
  DWORD style = 0;
  std::u16string text;
  Rect rect;    // a dialog's outer frame on the screen; a control's place in its dialog
  Rect client;  // a dialog's client size
  bool visible = false;
  bool isDefault = false;
  HWND focus = nullptr;  // a dialog's: the window that has its focus, or null
  IconSizes icons;
  std::u16string fontFace;
  int fontPointSize = 0;
  unsigned textWrites = 0;  // how often its text was set, the same text or not
};

// The screen and work area the next dialogs see (and GetSystemMetrics, SystemParametersInfoW).
void setScreen(const Rect& screen, const Rect& workArea);
// Back to 1024 by 768, the whole of it work area.
void resetScreen();

// The most recently made dialog that is shown and is not `other`; null when none is shown
// before the timeout.
HWND waitForDialog(Timeout timeout, HWND other = nullptr);
// True once the window is gone; false when it is still there at the timeout.
bool waitUntilGone(HWND window, Timeout timeout);
// True once the window's text is `expected`; false when it is not at the timeout (or the
// window went).
bool waitForText(HWND window, const std::u16string& expected, Timeout timeout);

// True once the window's text has been set at least `count` times in all (rewriting the same text
// counts); false at the timeout or when the window went.
bool waitForTextWrites(HWND window, unsigned count, Timeout timeout);

// What the backend was last told of the window; nothing once it is gone.
std::optional<WindowState> state(HWND window);
// The dialog's control with that id, or null.
HWND control(HWND dialog, int id);

// Runs action on the dialog's own thread, inside its loop, as input is run there: after the slice of
// posted messages handed out when the loop woke (all of those waiting, unless they take longer). True once it has run;
// false when the dialog went or at the timeout. An action that waits holds the dialog's thread, as a slow handler
// would.
bool runOnDialogThread(HWND dialog, std::function<void()> action, Timeout timeout);

// The user clicks the dialog's control with that id. False when there is no such control or
// the command did not run before the timeout.
bool clickButton(HWND dialog, int id, Timeout timeout);
// The user presses a key (VK_RETURN, VK_ESCAPE, VK_SPACE, VK_TAB) in the dialog: it goes to
// the window that has the dialog's focus. False when the dialog went first or at the timeout.
bool pressKey(HWND dialog, int virtualKey, Timeout timeout);
// The user clicks the dialog's close box. False as for pressKey.
bool clickCloseBox(HWND dialog, Timeout timeout);

}  // namespace plat::window::headless
