#pragma once
// The platform's default dialog behaviour for keys, clicks and the close box, as decisions: what
// a key or a press means for the dialog. Handing the resulting command to the dialog is the
// dispatcher's (Dispatch.h), so deciding never calls back into delivering.
#include <optional>

#include "platform/window.h"

namespace plat::window {

// WM_COMMAND to `dialog` with `id` (BN_CLICKED in the high word) and `control` as its lParam.
struct Command {
  HWND dialog = nullptr;
  int id = 0;
  HWND control = nullptr;
};

// The command of the dialog's control with that id; its control is null when the dialog has none.
Command commandOf(HWND dialog, int id);
// The command a press of the button gives its dialog; nothing for a disabled window or a static.
std::optional<Command> clickOf(HWND button);
// Makes the button with that id the dialog's default (0: none); its style follows.
void setDefaultButton(HWND dialog, int id);
// What a dialog key does: a command for the dialog, the focus moved to another window, or neither.
struct KeyEffect {
  std::optional<Command> command;
  HWND focusTo = nullptr;
};
// Enter presses the default button (IDOK when there is none), Esc gives IDCANCEL, Space
// presses the focused button, Tab moves the focus to the next tab stop. `focus` is the window
// that had the focus (the dialog itself when no control had it).
KeyEffect dialogKey(HWND dialog, HWND focus, int virtualKey);

}  // namespace plat::window
