// The window calls of the window surface: texts, visibility, focus, relations, longs, rectangles.
#include <optional>

#include "BackendNotify.h"
#include "Focus.h"
#include "ThreadWindows.h"
#include "WindowPlacement.h"
#include "WindowTable.h"
#include "WindowText.h"
#include "platform/window.h"

using plat::window::Change;
using plat::window::Kind;
using plat::window::Rect;
using plat::window::Window;
using plat::window::WindowTable;

namespace {

// The window when it is one of the calling thread's; otherwise nothing, with the last error set.
std::optional<Window> ownWindow(HWND window) {
  // A snapshot taken under the table's lock. Callers may read it freely, but a change to it is
  // lost: changes go through WindowTable::with.
  std::optional<Window> w = WindowTable::instance().copy(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return std::nullopt;
  }
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return std::nullopt;
  }
  return w;
}

// The check for calls that just read, which may come from another thread. When the result is empty
// the last error is already set, so callers simply return.
std::optional<Window> anyWindow(HWND window) {
  std::optional<Window> w = WindowTable::instance().copy(window);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  }
  return w;
}

void toRECT(const Rect& r, LPRECT out) { *out = RECT{r.left, r.top, r.right, r.bottom}; }

// Guards both the read and the write of longs. A control has no dialog longs, so DWLP_USER on a
// button is refused here instead of reading as 0.
bool knownIndex(const Window& w, int index) {
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
    case GWL_ID:
    case GWLP_USERDATA:
      return true;
    case DWLP_MSGRESULT:
    case DWLP_USER:
      return w.kind == Kind::Dialog;
    default:
      return false;
  }
}

// Styles pass through the signed LONG first, so with a 32-bit LONG the style 0x80000000 reads as a
// negative number. Callers check the index beforehand; the default merely completes the switch.
LONG_PTR readLong(const Window& w, int index) {
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(w.style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w.exStyle);
    case GWL_ID:
      return w.id;
    case GWLP_USERDATA:
      return w.userData;
    case DWLP_MSGRESULT:
      return w.msgResult;
    case DWLP_USER:
      return w.dialogUser;
    default:
      return 0;
  }
}

}  // namespace

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  if (!ownWindow(window)) {
    return FALSE;
  }
  // Through the window's message, so a dialog procedure sees the change as on the platform.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// Open to other threads' windows too, as it reads the table and sends no message. A bad handle
// still leaves an empty string in a usable buffer, so a caller that ignores the result does not
// read stale text.
int GetWindowTextW(HWND window, LPWSTR text, int maxCount) {
  if (!IsWindow(window)) {
    if (text && maxCount > 0) {
      text[0] = 0;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return plat::window::copyText(window, text, maxCount);
}

int GetWindowTextLengthW(HWND window) {
  if (!IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return plat::window::textLength(window);
}

// The empty callback makes this a pure lookup: the answer is whether the table found the handle.
// Null is never found. Another thread may remove its window right after, so callers that go on to
// use the handle look it up again.
BOOL IsWindow(HWND window) {
  return WindowTable::instance().with(window, [](Window&) {}) ? TRUE : FALSE;
}

// A control counts as visible when its own bit and its dialog's are both set, hence the step up to
// the parent. A dialog ends the climb; its owner's visibility plays no part.
BOOL IsWindowVisible(HWND window) {
  std::optional<Window> w = WindowTable::instance().copy(window);
  if (!w || !w->visible()) {
    return FALSE;
  }
  if (w->kind == Kind::Dialog) {
    return TRUE;
  }
  return IsWindowVisible(w->parent);
}

// Returns whether the window was visible before, not whether the call worked. Each command other
// than SW_HIDE just shows the window, and the backend hears of it when the state really changes.
BOOL ShowWindow(HWND window, int command) {
  std::optional<Window> w = ownWindow(window);
  if (!w) {
    return FALSE;
  }
  bool was = w->visible();
  bool shown = command != SW_HIDE;
  if (was != shown) {
    WindowTable::instance().with(window, [&](Window& x) { x.setVisible(shown); });
    plat::window::tellBackend(window, Change::Visible);
  }
  return was ? TRUE : FALSE;
}

// The stored handle may outlive its window, so it is checked on each read. Handles are not reused,
// so a stale one cannot name a newer window.
HWND GetActiveWindow() {
  HWND active = plat::window::thisThread().active;
  return IsWindow(active) ? active : nullptr;
}

// The earlier focus is read before moveFocus can change it. Null skips the ownership check and is
// passed on as a request for no focus window. A null result may mean a refused window or that
// nothing had the focus.
HWND SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (window && !ownWindow(window)) {
    return nullptr;
  }
  plat::window::moveFocus(window);
  return previous;
}

HWND GetFocus() {
  HWND focus = plat::window::thisThread().focus;
  return IsWindow(focus) ? focus : nullptr;
}

HWND GetParent(HWND window) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return nullptr;
  }
  return w->kind == Kind::Dialog ? w->owner : w->parent;
}

// GW_OWNER is the one relation answered. A control yields null without an error, since having no
// owner is a valid answer.
HWND GetWindow(HWND window, UINT command) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return nullptr;
  }
  if (command != GW_OWNER) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return w->kind == Kind::Dialog ? w->owner : nullptr;
}

// A result of 0 may be the stored value or a failure. Success does not reset the last error, so a
// caller that must tell them apart clears it first.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return 0;
  }
  if (!knownIndex(*w, index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return readLong(*w, index);
}

LONG GetWindowLongW(HWND window, int index) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return 0;
  }
  // Narrower than knownIndex: the remaining longs can hold pointers, which a LONG may be too small
  // for.
  if (index != GWL_STYLE && index != GWL_EXSTYLE && index != GWL_ID) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<LONG>(readLong(*w, index));
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  std::optional<Window> w = ownWindow(window);
  if (!w) {
    return 0;
  }
  if (!knownIndex(*w, index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR previous = 0;
  bool visibility = false;
  // Reading the old value and storing the new one under a single lock makes the returned value
  // exactly the one replaced.
  WindowTable::instance().with(window, [&](Window& x) {
    previous = readLong(x, index);
    switch (index) {
      case GWL_STYLE:
        // The XOR keeps the bits that differ, so this is true when WS_VISIBLE flips either way and
        // false when just other style bits change. It must be worked out before the style is
        // overwritten.
        visibility = ((x.style ^ static_cast<DWORD>(value)) & WS_VISIBLE) != 0;
        x.style = static_cast<DWORD>(value);
        break;
      case GWL_EXSTYLE:
        x.exStyle = static_cast<DWORD>(value);
        break;
      case GWL_ID:
        x.id = static_cast<int>(value);
        break;
      case GWLP_USERDATA:
        x.userData = value;
        break;
      case DWLP_MSGRESULT:
        x.msgResult = value;
        break;
      case DWLP_USER:
        x.dialogUser = value;
        break;
      default:
        break;
    }
  });
  // Told after with() has returned and released the table's lock, which is not recursive: a table
  // lookup made while it is held would deadlock.
  if (visibility) {
    plat::window::tellBackend(window, Change::Visible);
  }
  return previous;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  if (index != GWL_STYLE && index != GWL_EXSTYLE && index != GWL_ID) {
    // The index is tested before the handle here, so the handle is looked up to let a bad window
    // take precedence in the error, as it does in GetWindowLongW.
    SetLastError(IsWindow(window) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return FALSE;
  }
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (w->kind == Kind::Dialog) {
    toRECT(w->rect, rect);
    return TRUE;
  }
  // A control is stored relative to its dialog's client area, so that area's corner is added. With
  // the corner at (108, 130), {10, 20, 60, 40} becomes {118, 150, 168, 170}. If the dialog has
  // gone meanwhile, the offset is 0.
  std::optional<Window> dialog = WindowTable::instance().copy(w->parent);
  int dx = dialog ? dialog->client.left : 0;
  int dy = dialog ? dialog->client.top : 0;
  toRECT(Rect{w->rect.left + dx, w->rect.top + dy, w->rect.right + dx, w->rect.bottom + dy}, rect);
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  std::optional<Window> w = anyWindow(window);
  if (!w) {
    return FALSE;
  }
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A control's client field is unused, so its whole rectangle serves as its client area.
  const Rect& area = w->kind == Kind::Dialog ? w->client : w->rect;
  toRECT(Rect{0, 0, area.width(), area.height()}, rect);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int cx, int cy, UINT flags) {
  std::optional<Window> w = ownWindow(window);
  if (!w) {
    return FALSE;
  }
  bool move = !(flags & SWP_NOMOVE);
  bool size = !(flags & SWP_NOSIZE);
  if (move || size) {
    // Only the window's own thread moves it: the copy is its rectangle now.
    Rect next = w->rect;
    // Moving keeps the size, then sizing keeps the corner just set, so the order matters. {10, 10,
    // 110, 60} with x 30, y 40, cx 200, cy 80 becomes {30, 40, 130, 90}, then {30, 40, 230, 120}.
    // Negative sizes count as 0.
    if (move) {
      next = Rect{x, y, x + next.width(), y + next.height()};
    }
    if (size) {
      next = Rect{next.left, next.top, next.left + (cx < 0 ? 0 : cx), next.top + (cy < 0 ? 0 : cy)};
    }
    plat::window::placeWindow(window, next);
  }
  // Handled after placement, so a window being shown appears at its new place. With both flags
  // set, hiding comes last and wins.
  if (flags & SWP_SHOWWINDOW) {
    ShowWindow(window, SW_SHOW);
  }
  if (flags & SWP_HIDEWINDOW) {
    ShowWindow(window, SW_HIDE);
  }
  return TRUE;
}

// Without SWP_NOMOVE or SWP_NOSIZE in the flags, position and size both apply. The repaint
// argument is ignored.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
