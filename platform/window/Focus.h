#pragma once
// The keyboard focus of a thread's dialogs: which control has it, and the tab order.
#include "platform/window.h"

namespace plat::window {

// Moves the calling thread's focus to the window (a dialog or a control of one; null: none)
// and tells the backend.
void moveFocus(HWND window);
// The same without telling the backend, for a move the backend itself reports.
void recordFocus(HWND window);

// The dialog's first control that is a tab stop, visible and enabled, in template order; null
// when there is none.
HWND firstTabStop(HWND dialog);
// The tab stop after `from` in template order, wrapping round; the first one when `from` is
// no tab stop of the dialog; null when there is none.
HWND nextTabStop(HWND dialog, HWND from);

// The dialog a window belongs to: itself for a dialog, its parent for a control; null for no window.
HWND dialogOf(HWND window);

}  // namespace plat::window
