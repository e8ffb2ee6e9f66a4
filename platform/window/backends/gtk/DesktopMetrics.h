#pragma once
// The screen as the platform's metrics describe it, read from the desktop's primary monitor
// (in GTK's logical pixels, the unit every rectangle of the core uses).
#include "window/Backend.h"

namespace plat::window::gtk {

// The primary monitor's whole area; empty when the display has no monitor.
Rect desktopScreen();
// The part of it that panels leave free (the whole monitor where the desktop says nothing).
Rect desktopWorkArea();
// GetSystemMetrics for the screen size and the two icon sizes; 0 for any other index.
int desktopMetric(int index);

}  // namespace plat::window::gtk
