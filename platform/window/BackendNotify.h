#pragma once
// Telling the process's backend what changed in the model.
#include "Backend.h"
#include "platform/resources.h"

namespace plat::window {

// Hands the window's current view to the backend; nothing when the window is gone, not yet
// made known to the backend, or no backend runs.
void tellBackend(HWND window, Change what);

// Hands the icon's pixels to the backend (an empty image for a null or unknown icon, which
// takes the dialog's icon of that size away).
void tellIcon(HWND dialog, IconSize size, HICON icon);

}  // namespace plat::window
