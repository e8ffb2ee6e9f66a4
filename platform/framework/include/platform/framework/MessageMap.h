#pragma once
// The rows of a dialog's message map and the walk over them that a dialog's MapMessage makes.
#include <cstddef>

#include "platform/window.h"

namespace plat::framework {

template <class T>
class MessageRows {
 public:
  // A handler of a whole message: (message, wParam, lParam, handled) -> the message's result.
  using MessageHandler = LRESULT (T::*)(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
  // A handler of WM_COMMAND: (notification code, control id, control window, handled) -> the result.
  using CommandHandler = LRESULT (T::*)(WORD code, WORD id, HWND control, BOOL& handled);

  struct Row {
    UINT message;
    bool live;       // false: a row that matches nothing
    WORD commandId;  // for command rows: the low word of wParam that must match
    MessageHandler onMessage;
    CommandHandler onCommand;
  };

  // A row for `message`, whatever its parameters.
  static Row Message(UINT message, MessageHandler handler) { return {message, true, 0, handler, nullptr}; }
  // A row for a registered message. A registration that failed gave 0, and such a row must not take
  // WM_NULL (also 0) for the registered message, so it matches nothing.
  static Row Registered(UINT message, MessageHandler handler) { return {message, message != 0, 0, handler, nullptr}; }
  // A row for WM_COMMAND whose control id (the low word of wParam) is `id`; the notification code in
  // the high word is not looked at.
  static Row Command(WORD id, CommandHandler handler) { return {WM_COMMAND, true, id, nullptr, handler}; }

  // Tries the rows in order. Each matching row's handler is called with the handled flag set; its
  // return value becomes `result`, and if the flag is still set the message is handled (TRUE) at once.
  // A handler that clears the flag lets the walk go on. FALSE when no handler kept the flag set.
  template <std::size_t N>
  static BOOL Walk(T& self, const Row (&rows)[N], UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (const Row& row : rows) {
      if (!row.live || row.message != message) {
        continue;
      }
      BOOL handled = TRUE;
      if (row.onCommand) {
        if (LOWORD(wParam) != row.commandId) {
          continue;
        }
        result = (self.*row.onCommand)(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), handled);
      } else {
        result = (self.*row.onMessage)(message, wParam, lParam, handled);
      }
      if (handled) {
        return TRUE;
      }
    }
    return FALSE;
  }
};

}  // namespace plat::framework
