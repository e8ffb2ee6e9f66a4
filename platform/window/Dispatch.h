#pragma once
// Handing one message to a window now, on the window's own thread: a dialog's procedure first,
// then the default handling of dialogs; a control's class handling.
#include "DialogKeys.h"
#include "platform/window.h"

namespace plat::window {

// The window's answer; 0 with ERROR_INVALID_WINDOW_HANDLE when it is no window. The caller
// has checked that this is the window's thread.
LRESULT deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends the command to its dialog (the dialog's procedure hears WM_COMMAND, BN_CLICKED).
void sendCommand(const Command& command);

// What a dialog does with a message its procedure left: WM_CLOSE becomes the IDCANCEL command,
// the text and icon messages read or change the dialog, DM_GETDEFID/DM_SETDEFID the default
// button; anything else gives 0.
LRESULT defaultDialogHandling(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// What a button or static does with a message: texts, and BM_CLICK for a button.
LRESULT controlHandling(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace plat::window
