/*
 * Routes a message by the kind of its window. A dialog's procedure is asked first and
 * defaultDialogHandling takes what it leaves; controls go straight to controlHandling. Both
 * defaults try the shared text messages before their own. Closing a dialog or clicking a button
 * becomes a Command, which sendCommand feeds back into deliver, so the dialog's procedure hears it
 * as WM_COMMAND within the same call.
 */
#include "Dispatch.h"

#include "BackendNotify.h"
#include "DirectAnswers.h"
#include "WindowTable.h"
#include "WindowText.h"

namespace plat::window {
namespace {

LRESULT setIcon(HWND dialog, WPARAM which, LPARAM icon) {
  HICON previous = nullptr;
  HICON next = reinterpret_cast<HICON>(icon);
  bool big = which == ICON_BIG;
  // An icon kind other than big or small changes nothing and tells the backend nothing.
  if (!big && which != ICON_SMALL) {
    return 0;
  }
  WindowTable::instance().with(dialog, [&](Window& w) {
    HICON& slot = big ? w.bigIcon : w.smallIcon;
    previous = slot;
    slot = next;
  });
  // The backend is told after the table callback has returned, once the new icon is stored.
  tellIcon(dialog, big ? IconSize::Big : IconSize::Small, next);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT getIcon(HWND dialog, WPARAM which) {
  HICON icon = nullptr;
  WindowTable::instance().with(dialog, [&](Window& w) {
    if (which == ICON_BIG) {
      icon = w.bigIcon;
    } else if (which == ICON_SMALL) {
      icon = w.smallIcon;
    }
  });
  return reinterpret_cast<LRESULT>(icon);
}

LRESULT textMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // The flag is needed because 0 is also a real answer, such as the length of an empty text.
  handled = true;
  switch (message) {
    case WM_SETTEXT:
      return storeText(window, reinterpret_cast<LPCWSTR>(lParam)) ? TRUE : FALSE;
    case WM_GETTEXT:
      return copyText(window, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return textLength(window);
    default:
      handled = false;
      return 0;
  }
}

}  // namespace

LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A copy is enough to choose the route, and the procedure then runs outside any table callback,
  // free to change the window's entry.
  std::optional<Window> target = WindowTable::instance().copy(window);
  if (!target) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (target->kind != Kind::Dialog) {
    return controlHandling(window, message, wParam, lParam);
  }
  if (target->proc) {
    INT_PTR handled = target->proc(window, message, wParam, lParam);
    if (answersDirectly(message)) {
      return handled;
    }
    if (handled) {
      LRESULT result = 0;
      // Read from the table after the call, because the copy in target predates whatever the
      // procedure stored. If the procedure removed the window, the result stays 0.
      WindowTable::instance().with(window, [&](Window& w) { result = w.msgResult; });
      return result;
    }
  }
  return defaultDialogHandling(window, message, wParam, lParam);
}

void sendCommand(const Command& command) {
  // The id shares wParam with the notification code, so only its low 16 bits reach the procedure.
  deliver(command.dialog, WM_COMMAND, MAKEWPARAM(command.id, BN_CLICKED), reinterpret_cast<LPARAM>(command.control));
}

LRESULT defaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT text = textMessages(dialog, message, wParam, lParam, handled);
  if (handled) {
    return text;
  }
  switch (message) {
    case WM_CLOSE:
      // Closing only sends the command; whether the dialog ends is up to its procedure.
      sendCommand(commandOf(dialog, IDCANCEL));
      return 0;
    case WM_SETICON:
      return setIcon(dialog, wParam, lParam);
    case WM_GETICON:
      return getIcon(dialog, wParam);
    case DM_GETDEFID: {
      int id = 0;
      WindowTable::instance().with(dialog, [&](Window& w) { id = w.defaultId; });
      // The high word marks that a default exists: id 1 gives 0x534B0001, no default gives plain
      // 0.
      return id ? static_cast<LRESULT>(MAKEWPARAM(id, DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
      setDefaultButton(dialog, static_cast<int>(LOWORD(wParam)));
      return TRUE;
    default:
      return 0;
  }
}

LRESULT controlHandling(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  bool handled = false;
  LRESULT text = textMessages(control, message, wParam, lParam, handled);
  if (handled) {
    return text;
  }
  if (message != BM_CLICK) {
    return 0;
  }
  // clickOf gives nothing for a static or a disabled button, so BM_CLICK on those is dropped
  // quietly.
  if (std::optional<Command> click = clickOf(control)) {
    sendCommand(*click);
  }
  return 0;
}

}  // namespace plat::window
