#pragma once
// Where a window stands: moving and sizing its outer rectangle in the model.
#include "Backend.h"

namespace plat::window {

// Gives the window `next` as its outer rectangle (a dialog's on the screen, a control's in its
// dialog's client area) and tells the backend. A dialog's client area moves and grows with it, the
// frame keeping its thickness. Nothing for a window that is gone.
void placeWindow(HWND window, const Rect& next);

}  // namespace plat::window
