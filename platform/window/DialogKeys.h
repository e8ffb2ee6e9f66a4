#pragma once
// The platform's default dialog behaviour for keys, clicks and the close box.
#include "platform/window.h"

namespace plat::window {

// WM_COMMAND with the id (BN_CLICKED in the high word) and that control, if the dialog has
// one, to the dialog.
void sendCommand(HWND dialog, int id);
// A press of the button: its command to its dialog; nothing for a disabled window or a static.
void clickButton(HWND button);
// Makes the button with that id the dialog's default (0: none); its style follows.
void setDefaultButton(HWND dialog, int id);
// Enter presses the default button (IDOK when there is none), Esc sends IDCANCEL, Space
// presses the focused button, Tab moves the focus to the next tab stop. `focus` is the
// window that had the focus (the dialog itself when no control had it).
void dialogKey(HWND dialog, HWND focus, int virtualKey);

}  // namespace plat::window
