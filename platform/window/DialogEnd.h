#pragma once
// Ending a modal run: its loop stops at its next turn, and the run gives the result.
#include "platform/window.h"

namespace plat::window {

// EndDialog: false (ERROR_INVALID_WINDOW_HANDLE) for a window that is no modal dialog running
// on this thread.
bool endModalDialog(HWND dialog, INT_PTR result);

}  // namespace plat::window
